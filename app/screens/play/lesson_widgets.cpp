/*
 * Builds and paints the widgets of the lesson pages: the page frame with its bars, a centring
 * scroll viewport, progress bars, headers, the flash panel, the step card and the answer panel.
 * Constructors lay out the children, set fonts, colours and object names, and wire the callbacks
 * they are given. Icons, labels and colour strings come from the small helpers at the top, and
 * fonts from lessonFont, which applies the platform's text scale. In the answer panel each edit
 * runs through textChanged and refresh to the slots, counter and button, and a submission runs
 * through runSubmit, which must leave the controls usable again even when the check fails or the
 * panel is gone.
 */
#include "app/screens/play/lesson_widgets.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <exception>

namespace tessaly::play {
namespace P = LessonPalette;

namespace {

// Gives a colour in style sheet form with its own alpha in 0 to 1; the alpha of c is ignored.
// QString::number writes a decimal point in every locale, which the style sheet syntax needs, and
// 0.35 stays "0.35".
QString rgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(alpha, 'f', 2));
}

// Gives "#rrggbb", so a translucent colour loses its alpha here. Use rgba where the background
// should show through.
QString rgb(const QColor& c) {
    return c.name(QColor::HexRgb);
}

enum class Glyph { Check, Hourglass, Play, Replay, Dots, Sparkle };

// Icons drawn here, so no icon font or theme is needed.
QPixmap glyph(Glyph kind, const QColor& color, int size, qreal ratio = 2.0) {
    // The pixmap holds size times ratio device pixels, so size 20 at ratio 2 makes 40 by 40, while
    // the painter keeps working in units of 0 to 20. The fill is needed because a new pixmap
    // starts with undefined content.
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPen pen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (kind) {
    case Glyph::Check: {
        p.setPen(pen);
        QPainterPath path;
        path.moveTo(s * 0.2, s * 0.52);
        path.lineTo(s * 0.42, s * 0.74);
        path.lineTo(s * 0.8, s * 0.3);
        p.drawPath(path);
        break;
    }
    case Glyph::Hourglass: {
        p.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The two slanted sides cross in the middle, so one closed path makes two triangles that
        // meet at their tips. No brush is set, which leaves it an outline.
        QPainterPath path;
        path.moveTo(s * 0.28, s * 0.18);
        path.lineTo(s * 0.72, s * 0.18);
        path.lineTo(s * 0.28, s * 0.82);
        path.lineTo(s * 0.72, s * 0.82);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Play: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath path;
        path.moveTo(s * 0.3, s * 0.2);
        path.lineTo(s * 0.8, s * 0.5);
        path.lineTo(s * 0.3, s * 0.8);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Replay: {
        p.setPen(pen);
        const QRectF r(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // starts at 100 degrees, just left of the top, and runs 300 degrees round to 40, which
        // leaves a gap of 60 degrees at the upper right. The arrow head sits on the start of the
        // arc and points into that gap.
        p.drawArc(r, 100 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath head;
        head.moveTo(s * 0.42, s * 0.06);
        head.lineTo(s * 0.62, s * 0.2);
        head.lineTo(s * 0.42, s * 0.34);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case Glyph::Dots: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The centres lie at 0.25, 0.5 and 0.75 of the height, one above the other.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(s * 0.5, s * (0.25 + 0.25 * i)), s * 0.08, s * 0.08);
        break;
    }
    case Glyph::Sparkle: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath path;
        const QPointF c(s / 2, s / 2);
        // Eight points 45 degrees apart, the first straight up because of the minus 90 degrees.
        // Even points lie far out and odd ones close to the centre, which gives a star with four
        // tips: at size 36 the radii are 17.28 and 4.32.
        for (int i = 0; i < 8; ++i) {
            const double r = (i % 2 == 0) ? s * 0.48 : s * 0.12;
            const double a = M_PI / 4 * i - M_PI / 2;
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    }
    return pm;
}

QIcon glyphIcon(Glyph kind, const QColor& color, int size) {
    return QIcon(glyph(kind, color, size));
}

// An icon in one colour (the step card draws the section's icon in its accent).
QPixmap tinted(const QIcon& icon, const QColor& color, int size) {
    // An icon without an image gives a null pixmap, which cannot be painted on, so it goes back as
    // it is and the label stays empty.
    QPixmap pm = icon.pixmap(QSize(size, size), 2.0);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    // SourceIn keeps the alpha already in the pixmap and replaces its colour, so the icon's shape
    // and smooth edges survive. The rectangle is in device pixels and the painter in logical
    // units, so on a dense pixmap the fill reaches past the edge and is clipped.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    return pm;
}

// Makes a label without a parent; the layout it is added to hands it to its widget. The colour is
// set both in the palette and in the label's own style sheet, and that sheet wins over rules
// inherited from an ancestor such as the scaffold.
QLabel* label(const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setAlignment(align);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgb(color)));
    return l;
}

// A word on one line, shrunk to the width it is given and never enlarged.
class FittedWord : public QWidget {
public:
    FittedWord(QString text, QFont font, QColor color)
        : text_(std::move(text)), font_(std::move(font)), color_(std::move(color)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The word is painted and not held by a label, so a screen reader would find nothing
        // without this name.
        setAccessibleName(text_);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font_);
        return {fm.horizontalAdvance(text_), fm.height()};
    }
    // The width of 0 lets a layout make the widget narrower than its word. With the natural width
    // as minimum, a long word would widen the panel and the shrinking in paintEvent would not come
    // into play.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font_).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font_;
        const double natural = QFontMetricsF(f).horizontalAdvance(text_);
        // Scales the font by the ratio of the widths, rounding down so that the word does not come
        // out too wide: 42 pixels, a natural width of 300 and 200 available give 28. This relies
        // on a font sized in pixels, as lessonFont makes it, since pixelSize() is -1 for one sized
        // in points. The lower bound of 1 covers a width of 0.
        if (natural > width() && natural > 0)
            f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * width() / natural))));
        p.setFont(f);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

class SparkleIcon : public QWidget {
public:
    SparkleIcon() {
        setFixedSize(36, 36);
        setObjectName(QStringLiteral("lesson-flash-sparkle"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, glyph(Glyph::Sparkle, P::lilac.lighter(115), 36));
    }
};

} // namespace

// The pixel size is multiplied by the text scale and rounded, so 23 at a scale of 1.3 gives 30,
// and it is at least 1 because Qt rejects a pixel size of 0. The scale is read when the font is
// made; a later change does not reach fonts already handed out.
QFont lessonFont(const QString& family, double pixelSize, int weight) {
    QFont f(family);
    f.setPixelSize(std::max(1, int(std::lround(pixelSize * platform::textScaleFactor()))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor stepAccent(int number) {
    static const QColor accents[] = {P::lilac, P::sky, P::mint, P::amber};
    // Numbers start at 1 and the colours repeat after four, so 5 gives the first again. The
    // remainder of a negative number is negative in C++, hence the second step: 0 gives -1, then
    // 3, the last colour, and not an index before the array.
    const int i = (((number - 1) % 4) + 4) % 4;
    return accents[i];
}

// -- LessonProgressBar --------------------------------------------------------------------

LessonProgressBar::LessonProgressBar(int height, int radius, QColor fill, QColor track,
                                     QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), track_(std::move(track)), radius_(radius) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LessonProgressBar::sizeHint() const {
    return {200, height()};
}

// Two values are kept: target_ is where the bar should end and shown_ is what paintEvent draws.
// Input outside 0 to 1 is clamped.
void LessonProgressBar::setValue(double value) {
    target_ = std::clamp(value, 0.0, 1.0);
    // A bar that is not on screen yet jumps to its value, so one filled in a constructor appears
    // at its final length without moving. A running animation must be stopped first, or its next
    // step would overwrite shown_.
    if (platform::reduceMotion() || !isVisible()) {
        if (animation_)
            animation_->stop();
        shown_ = target_;
        update();
        return;
    }
    // The animation is made at the first visible change and belongs to the bar, so both go
    // together. Later changes use it again and do not connect a second time.
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(300);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            shown_ = v.toDouble();
            update();
        });
    }
    // Starting from shown_ avoids a jump when a new value arrives midway: a bar passing 0.35 on
    // its way to 0.5 goes on from 0.35 to a new target of 0.8.
    animation_->stop();
    animation_->setStartValue(shown_);
    animation_->setEndValue(target_);
    animation_->start();
}

void LessonProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = rect();
    // The corners cannot be rounder than half the height: a bar of height 6 with radius 8 is drawn
    // with 3, which gives round ends.
    const double radius = std::min<double>(radius_, r.height() / 2);
    p.setBrush(track_);
    p.drawRoundedRect(r, radius, radius);
    if (shown_ > 0) {
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(r.x(), r.y(), r.width() * shown_, r.height()), radius, radius);
    }
}

// -- LessonScaffold -----------------------------------------------------------------------

LessonScaffold::LessonScaffold(QWidget* body, QWidget* topBar, QWidget* bottomBar, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("lessonScaffold"));
    // A subclass of QWidget does not paint the background of its style sheet by itself; without
    // this attribute the page colour would be missing.
    setAttribute(Qt::WA_StyledBackground);
    // These rules reach the push buttons and tool buttons placed anywhere inside the scaffold and
    // give them a minimum size. A widget with its own style sheet overrides just the properties it
    // names, so min-width still applies to a button that sets only min-height.
    setStyleSheet(
        QStringLiteral(
            "#lessonScaffold { background: %1; }"
            "QPushButton { min-width: 48px; min-height: 52px; background: %2; color: white;"
            " border: none; border-radius: 16px; padding: 14px 20px; }"
            "QPushButton:disabled { background: %3; color: %4; }"
            "QToolButton { min-width: 48px; min-height: 48px; }")
            .arg(rgb(P::page), rgb(P::purple), rgba(P::purple, 0.35), rgba(Qt::white, 0.8)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both bars may be null, the body may not. The body's stretch of 1 gives it the height that
    // the bars leave.
    if (topBar)
        layout->addWidget(topBar);
    layout->addWidget(body, 1);
    if (bottomBar)
        layout->addWidget(bottomBar);
}

// The bar comes back without a parent, so the caller has to place it, for instance as the
// scaffold's top bar.
QWidget* LessonScaffold::topBarWithTitle(const QString& title) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("lessonTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#lessonTopBar { background: %1; }").arg(rgb(P::navy)));
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(label(title, lessonFont(QStringLiteral("Kids"), 22), Qt::white));
    row->addStretch(1);
    return bar;
}

// Like topBarWithTitle, but with a back button in front and an optional widget at the right end,
// which the bar's layout takes over. The bar itself has no parent yet when it is returned.
QWidget* LessonScaffold::backBar(const QString& title, const QString& backTooltip,
                                 std::function<void()> onBack, QWidget* actions) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("lessonTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#lessonTopBar { background: %1; }").arg(rgb(P::navy)));
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(backTooltip);
    back->setText(QStringLiteral("\u2190"));
    // Clicking or tabbing does not move the keyboard focus here, so a text field on the page keeps
    // it.
    back->setFocusPolicy(Qt::NoFocus);
    back->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent;"
                                       " border: none; font-size: 24px; }"));
    // The callback is kept in the connection, and the bar is the context, so it lives no longer
    // than the bar. An empty callback makes the button do nothing.
    QObject::connect(back, &QToolButton::clicked, bar, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    if (!title.isEmpty()) {
        auto* heading = label(title, lessonFont(QStringLiteral("Kids"), 22), Qt::white);
        heading->setObjectName(QStringLiteral("screenTitle"));
        row->addWidget(heading);
    }
    row->addStretch(1);
    if (actions)
        row->addWidget(actions);
    return bar;
}

// -- keeping a control in view ----------------------------------------------------------

namespace {
constexpr char kKeptInView[] = "lessonKeptInView";
} // namespace

// The mark is a dynamic property on the control itself, so there is no list to update and no
// pointer left over when the control is deleted. Null is accepted.
void keepInView(QWidget* control) {
    if (control)
        control->setProperty(kKeptInView, true);
}

void showKeptInView(QScrollArea* area) {
    QWidget* content = area ? area->widget() : nullptr;
    if (!content)
        return;
    // If several controls are marked, the last one found wins. isHidden() is true only for a
    // widget hidden itself or not shown yet, so a control whose parent is hidden still counts.
    QWidget* kept = nullptr;
    for (QWidget* w : content->findChildren<QWidget*>())
        if (w->property(kKeptInView).toBool() && !w->isHidden())
            kept = w;
    // Scrolls just far enough to bring the control into view, with 16 pixels to spare above or
    // below. Without a marked control the position stays as it is.
    if (kept)
        area->ensureWidgetVisible(kept, 0, 16);
}

// -- LessonViewport -----------------------------------------------------------------------

LessonViewport::LessonViewport(QWidget* child, double maxWidth, QWidget* parent)
    : QWidget(parent), child_(child) {
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // QScrollArea turns on background filling for the widget it is given; the transparent rule
    // lets the page colour behind it show through.
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget"
                       " { background: transparent; }"));
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(16, 16, 16, 16);
    // Equal stretches above and below keep a short panel in the middle of the height that
    // resizeEvent secures for the content.
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch of 100 against 1 on each side gives the child nearly the whole width until it
    // reaches its maximum; the sides then share the rest. With a maximum of 560 in a window 1000
    // wide, 968 remain inside the margins and about 204 go to each side.
    child_->setMaximumWidth(int(maxWidth));
    child_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(child_, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll_->setWidget(content_);
    // A new size (the window's, or a panel that grew) may push the kept control out of view;
    // a scroll by the learner resizes nothing and stays where it is.
    content_->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
}

void LessonViewport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Waits for the next turn of the event loop, since positions may not be settled while the
    // widget is being shown. With this as context the call is dropped if the viewport is deleted
    // first.
    QTimer::singleShot(0, this, [this] { showKeptInView(scroll_); });
}

// Only watches: the event goes on to the base class, so the content still handles its own resize.
// The scroll is put off for the same reason as in showEvent.
bool LessonViewport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { showKeptInView(scroll_); });
    return QWidget::eventFilter(watched, event);
}

QSize LessonViewport::sizeHint() const {
    // Inside another scroll area the viewport asks only for its panel and padding.
    return content_->sizeHint();
}

void LessonViewport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The padded content is at least as high as the space given, so a short panel sits in the
    // middle; QScrollArea then scrolls a taller one. The scroll area fills this widget without
    // a frame, and its viewport is not resized yet here: its height would be the old one.
    content_->setMinimumHeight(std::max(0, height()));
}

// -- LessonFlashPanel ---------------------------------------------------------------------

LessonFlashPanel::LessonFlashPanel(bool showWord, QString word, QWidget* picture, QWidget* parent)
    : QFrame(parent), showWord_(showWord), word_(std::move(word)), picture_(picture) {
    setObjectName(QStringLiteral("lessonFlashPanel"));
    setStyleSheet(QStringLiteral("#lessonFlashPanel { background: white; border-radius: 28px;"
                                 " border: 1px solid %1; }")
                      .arg(rgba(P::purple, 0.16)));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(31, 42, 86, 30));
    setGraphicsEffect(shadow);
    setMinimumHeight(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setAlignment(Qt::AlignCenter);
    // Three cases: without the word a sparkle takes its place and a given picture is hidden and
    // left out of the layout; with a picture the picture stands for the word; otherwise the word
    // itself is drawn, shrunk if it is too long.
    if (!showWord_) {
        layout->addWidget(new SparkleIcon, 0, Qt::AlignCenter);
        if (picture_)
            picture_->hide();
    } else if (picture_) {
        layout->addWidget(picture_, 0, Qt::AlignCenter);
    } else {
        auto* w = new FittedWord(word_, lessonFont(QStringLiteral("Sen"), 42, 800), P::navy);
        w->setObjectName(QStringLiteral("lesson-flash-word"));
        layout->addWidget(w);
    }
}

bool LessonFlashPanel::showsSparkle() const {
    return !showWord_;
}

QString LessonFlashPanel::shownWord() const {
    // Empty while the sparkle is shown and also when a picture replaces the word, so it returns
    // just text that is really drawn.
    return showWord_ && !picture_ ? word_ : QString();
}

// -- LessonRoundHeader --------------------------------------------------------------------

double LessonRoundHeader::progressFor(int round, int totalRounds) {
    // Counts the rounds already finished, not the current one: round 1 of 5 gives 0 and round 5
    // gives 0.8, so the bar is not full during the last round. No rounds give 0 and avoid a
    // division by zero; a round past the end is clamped to 1.
    if (totalRounds < 1)
        return 0;
    return std::clamp(double(round - 1) / totalRounds, 0.0, 1.0);
}

LessonRoundHeader::LessonRoundHeader(int round, int totalRounds, const QString& caption,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    auto* rowHolder = new QWidget;
    auto* row = new FlowLayout(12, 6, Qt::AlignLeft, rowHolder);
    row->addWidget(label(caption, lessonFont(QStringLiteral("Kids"), 24), P::navy));
    auto* counter = label(QStringLiteral("%1 / %2").arg(round).arg(totalRounds),
                          lessonFont(QStringLiteral("Sen"), 16, 800), P::purple);
    counter->setObjectName(QStringLiteral("lesson-round-counter"));
    row->addWidget(counter);
    column->addWidget(rowHolder);
    column->addSpacing(10);
    // The track colour is a faint copy of the purple, made in place so that the shared palette
    // colour keeps its own alpha.
    bar_ = new LessonProgressBar(6, 8, P::purple, [] {
        QColor c = P::purple;
        c.setAlphaF(0.12);
        return c;
    }());
    // The header is not visible yet, so the bar takes this value at once without an animation.
    bar_->setValue(progressFor(round, totalRounds));
    column->addWidget(bar_);
}

double LessonRoundHeader::progress() const {
    return bar_->value();
}

// -- LessonLetterSlots --------------------------------------------------------------------

QStringList LessonLetterSlots::characters(const QString& text) {
    // Splits by what a reader sees as one character, not by QChar: an "e" followed by a combining
    // accent is two code units but one entry, and so is an emoji stored as a surrogate pair. Empty
    // text gives an empty list.
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0 and moves from the end of one character to the next, so each piece
    // runs from start to the new position; -1 means there is no further boundary.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

LessonLetterSlots::LessonLetterSlots(int letterCount, const QString& text, QWidget* parent)
    : QWidget(parent), letterCount_(std::max(0, letterCount)) {
    // A negative count was raised to 0 above, which leaves a row without slots.
    auto* row = new FlowLayout(6, 8, Qt::AlignHCenter, this);
    for (int i = 0; i < letterCount_; ++i) {
        auto* slot = new QLabel;
        slot->setObjectName(QStringLiteral("letter-slot-%1").arg(i));
        slot->setAlignment(Qt::AlignCenter);
        slot->setFont(lessonFont(QStringLiteral("Sen"), 20, 800));
        slot->setMinimumSize(30, 40);
        slot->setAccessibleName(QString()); // the row is read as a whole
        row->addWidget(slot);
        slots_.append(slot);
    }
    // Comes after the loop because setText fills the labels collected in slots_.
    setText(text);
}

// Characters beyond the last slot are dropped and slots without one show "_": with five slots
// "cat" gives c, a, t and two underscores, and filled_ is 3.
void LessonLetterSlots::setText(const QString& text) {
    const QStringList chars = characters(text).mid(0, letterCount_);
    filled_ = int(chars.size());
    for (int i = 0; i < slots_.size(); ++i) {
        const bool isFilled = i < filled_;
        slots_[i]->setText(isFilled ? chars.at(i) : QStringLiteral("_"));
        slots_[i]->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                           " border-radius: 9px; padding: 6px 5px; }")
                .arg(rgb(P::navy), isFilled ? rgba(P::purple, 0.12) : rgb(P::page),
                     isFilled ? rgb(P::purple) : rgb(P::paleGreyBlue)));
        slots_[i]->adjustSize();
    }
    // A screen reader hears how many letters there are and how many are filled, not the letters
    // themselves.
    setAccessibleName(QStringLiteral("%1 letters, %2 filled").arg(letterCount_).arg(filled_));
    // Letters differ in width, so the slots may have changed size; the row and its parent layout
    // have to measure again.
    if (layout())
        layout()->invalidate();
    updateGeometry();
}

// -- LessonAnswerPanel --------------------------------------------------------------------

LessonAnswerPanel::LessonAnswerPanel(Inputs inputs, QWidget* parent)
    : QFrame(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("lessonAnswerPanel"));
    setStyleSheet(QStringLiteral("#lessonAnswerPanel { background: white; border-radius: 28px;"
                                 " border: 1px solid %1; }")
                      .arg(rgba(P::purple, 0.16)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);

    column->addWidget(
        label(inputs_.prompt, lessonFont(QStringLiteral("Kids"), 26), P::navy, Qt::AlignCenter));
    column->addSpacing(18);
    slots_ = new LessonLetterSlots(inputs_.letterCount, inputs_.initialText);
    slots_->setObjectName(QStringLiteral("lesson-letter-slots"));
    column->addWidget(slots_);
    column->addSpacing(18);

    column->addWidget(
        label(QStringLiteral("Your answer"), lessonFont(QStringLiteral("Sen"), 13), P::slate));
    column->addSpacing(4);
    field_ = new QLineEdit(inputs_.initialText);
    field_->setObjectName(QStringLiteral("lesson-answer-field"));
    field_->setAccessibleName(QStringLiteral("Your answer"));
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(lessonFont(QStringLiteral("Sen"), 28, 700));
    // Asks an on-screen keyboard not to suggest words, not to start with a capital and not to
    // store what is typed. A suggestion could give away the spelling.
    field_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                Qt::ImhSensitiveData);
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 16px; padding: 18px 14px; }"
                       "QLineEdit:focus { border: 2px solid %4; }"
                       "QLineEdit:disabled { color: %5; }")
            .arg(rgb(P::navy), rgb(P::page), rgb(P::paleGreyBlue), rgb(P::purple),
                 rgba(P::navy, 0.5)));
    column->addWidget(field_);
    counter_ = label(QString(), lessonFont(QStringLiteral("Sen"), 12), P::slate,
                     Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(counter_);
    column->addSpacing(8);

    button_ = new QPushButton;
    button_->setObjectName(QStringLiteral("lesson-check-button"));
    button_->setFont(lessonFont(QStringLiteral("Sen"), 16, 700));
    button_->setIconSize(QSize(20, 20));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 52px; background: %1; color: white; border: none;"
                       " border-radius: 16px; padding: 14px 20px; }"
                       "QPushButton:disabled { background: %2; color: %3; }")
            .arg(rgb(P::purple), rgba(P::purple, 0.35), rgba(Qt::white, 0.85)));
    column->addWidget(button_);

    // Connected after the field got its initial text, so that text neither calls onChanged nor
    // starts an automatic check. The refresh below brings the counter and the button in line with
    // it instead.
    connect(field_, &QLineEdit::textChanged, this, &LessonAnswerPanel::textChanged);
    connect(field_, &QLineEdit::returnPressed, this, &LessonAnswerPanel::submitWithoutWaiting);
    connect(button_, &QPushButton::clicked, this, &LessonAnswerPanel::submitWithoutWaiting);
    refresh();
}

void LessonAnswerPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Focus is set after the show event is done. The field is the timer's context and is also held
    // by a QPointer, so a field deleted in the meantime is not touched.
    QTimer::singleShot(0, field_, [f = QPointer<QLineEdit>(field_)] {
        if (f)
            f->setFocus(Qt::OtherFocusReason);
    });
}

void LessonAnswerPanel::textChanged(const QString& text) {
    // At most letterCount user-perceived characters may be typed.
    const QStringList chars = LessonLetterSlots::characters(text);
    // Setting the shortened text emits textChanged again, and that inner call does the rest with
    // the cut text. The return keeps this outer call from reporting the text that was too long.
    // With five letters, a sixth typed at the end is taken off again.
    if (chars.size() > inputs_.letterCount) {
        field_->setText(chars.mid(0, inputs_.letterCount).join(QString()));
        return;
    }
    if (inputs_.onChanged)
        inputs_.onChanged(text);
    refresh();
    // The automatic check counts UTF-16 code units, as the slots do not.
    if (inputs_.autoSubmit && text.size() == inputs_.letterCount)
        submitWithoutWaiting();
}

// Derives the state of the controls from the field's text and submitting_, so call it after either
// changes. The counter counts visible characters, in step with the slots.
void LessonAnswerPanel::refresh() {
    const QString text = field_->text();
    slots_->setText(text);
    counter_->setText(QStringLiteral("%1/%2")
                          .arg(LessonLetterSlots::characters(text).size())
                          .arg(inputs_.letterCount));
    // The field is locked during a check so that the answer cannot change while it is judged. The
    // button also needs some text, the same condition under which runSubmit goes ahead.
    field_->setEnabled(!submitting_);
    button_->setEnabled(!submitting_ && !text.isEmpty());
    button_->setIcon(glyphIcon(submitting_ ? Glyph::Hourglass : Glyph::Check, Qt::white, 20));
    button_->setText(submitting_ ? QStringLiteral("Checking\u2026") : inputs_.submitLabel);
}

// For signal handlers, which cannot await a task: it starts submit() and hands the task to
// async::detach under a name.
void LessonAnswerPanel::submitWithoutWaiting() {
    async::detach(QStringLiteral("lesson.answer"), submit());
}

// Hands over a guarded pointer and a copy of the callback, so the coroutine can go on after the
// panel has been deleted.
QCoro::Task<void> LessonAnswerPanel::submit() {
    return runSubmit(QPointer<LessonAnswerPanel>(this), inputs_.onSubmit);
}

QCoro::Task<void> LessonAnswerPanel::runSubmit(QPointer<LessonAnswerPanel> panel,
                                               std::function<QCoro::Task<void>()> check) {
    // Enter, the button and the automatic check all end up here, so a second request during a
    // running check, or one with an empty field, returns without calling the callback.
    if (!panel || panel->submitting_ || panel->field_->text().isEmpty())
        co_return;
    // Must be set before the first co_await: other events run while the check waits, and the guard
    // above relies on this flag.
    panel->submitting_ = true;
    panel->refresh();
    std::exception_ptr failure;
    try {
        if (check) {
            auto checking = check();
            co_await std::move(checking);
        }
    } catch (...) {
        // The exception is kept for now, because the panel has to leave its checking state first;
        // otherwise a failed check would leave the field and the button disabled.
        failure = std::current_exception();
    }
    // The page may have closed while the check was running; the QPointer is then null and there is
    // nothing to reset.
    if (panel) {
        panel->submitting_ = false;
        panel->refresh();
    }
    // Passes the failure on to whoever awaits submit(), now that the panel can be used again.
    if (failure)
        std::rethrow_exception(failure);
}

// -- LessonStepCard -----------------------------------------------------------------------

LessonStepCard::LessonStepCard(Inputs in, QWidget* parent)
    : QFrame(parent), accent_(stepAccent(in.number)) {
    setObjectName(QStringLiteral("lessonStepCard"));
    // A finished activity gets a mint border, an open one a faint white line.
    setStyleSheet(
        QStringLiteral("#lessonStepCard { background: %1; border-radius: 24px;"
                       " border: 1px solid %2; }")
            .arg(rgb(P::darkCard), in.completed ? rgba(P::mint, 0.65) : rgba(Qt::white, 0.10)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* tile = new QLabel;
    tile->setFixedSize(46, 46);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px; border: none;")
                            .arg(rgba(accent_, 0.14)));
    tile->setPixmap(tinted(in.icon, accent_, 25));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(5);
    QFont eyebrowFont = lessonFont(QStringLiteral("Sen"), 11, 800);
    // The spacing is an absolute pixel of extra room after each letter, so unlike the font size it
    // does not grow with the text scale.
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* eyebrow = label(in.completed ? QStringLiteral("\u2713 COMPLETED")
                                       : QStringLiteral("ACTIVITY %1").arg(in.number),
                          eyebrowFont, in.completed ? P::mint : accent_);
    eyebrow->setObjectName(QStringLiteral("lesson-step-eyebrow"));
    heading->addWidget(eyebrow);
    auto* title = label(in.title, lessonFont(QStringLiteral("Kids"), 23), Qt::white);
    title->setWordWrap(true);
    heading->addWidget(title);
    row->addLayout(heading, 1);

    details_ = new QPushButton;
    details_->setObjectName(QStringLiteral("lesson-step-details"));
    details_->setIcon(glyphIcon(Glyph::Dots, QColor(255, 255, 255, 178), 22));
    details_->setIconSize(QSize(22, 22));
    // The button shows just three dots, so the tooltip and the accessible name say which activity
    // its details belong to.
    details_->setToolTip(in.title + QStringLiteral(" details"));
    details_->setAccessibleName(in.title + QStringLiteral(" details"));
    details_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none;"
                                           " min-width: 48px; min-height: 48px; padding: 0; }"));
    row->addWidget(details_, 0, Qt::AlignTop);
    column->addLayout(row);

    column->addSpacing(12);
    auto* description = label(QString(), lessonFont(QStringLiteral("Sen"), 14), P::blueGrey);
    // Rich text is used for the line height, which a plain label cannot set. The description is
    // therefore escaped, so that a "<" in it appears as a character and is not read as markup.
    description->setTextFormat(Qt::RichText);
    description->setWordWrap(true);
    description->setText(QStringLiteral("<div style=\"line-height:140%\">%1</div>")
                             .arg(in.description.toHtmlEscaped()));
    column->addWidget(description);
    column->addSpacing(16);

    start_ = new QPushButton(in.completed ? QStringLiteral("Play again") : in.primaryLabel);
    start_->setObjectName(QStringLiteral("lesson-step-start"));
    start_->setFont(lessonFont(QStringLiteral("Sen"), 15, 700));
    // A finished activity gets a quieter button, white on slate with a replay icon; an open one
    // uses navy on the step's accent. The disabled colours below are the same pair made fainter.
    const QColor fg = in.completed ? QColor(Qt::white) : P::navy;
    const QColor bg = in.completed ? P::slate : accent_;
    start_->setIcon(glyphIcon(in.completed ? Glyph::Replay : Glyph::Play, fg, 20));
    start_->setIconSize(QSize(20, 20));
    start_->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 50px; background: %1; color: %2; border: none;"
                       " border-radius: 14px; padding: 0 16px; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(rgb(bg), rgb(fg), rgba(bg, 0.4), rgba(fg, 0.6)));
    // Being busy blocks only the start; the details can still be opened.
    start_->setEnabled(!in.busy);
    column->addWidget(start_);

    // Just the callback is copied into the connection, as the Inputs object ends with the
    // constructor. An empty one is skipped.
    connect(start_, &QPushButton::clicked, this, [cb = in.onStart] {
        if (cb)
            cb();
    });
    connect(details_, &QPushButton::clicked, this, [cb = in.onDetails] {
        if (cb)
            cb();
    });
}

// -- LessonJourneyHeader ------------------------------------------------------------------

LessonJourneyHeader::LessonJourneyHeader(QWidget* avatar, const QString& firstName,
                                         const QString& storyTitle, const QString& subtitle,
                                         int completedCount, int totalCount, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("lessonJourneyHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // The avatar is optional; without it the greeting takes the whole row.
    if (avatar)
        row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* greeting = new QVBoxLayout;
    greeting->setSpacing(6);
    QFont eyebrowFont = lessonFont(QStringLiteral("Sen"), 10, 800);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    greeting->addWidget(label(QStringLiteral("YOUR NEXT ADVENTURE"), eyebrowFont, P::paleViolet));
    auto* hello = label(QStringLiteral("Let\u2019s go, %1!").arg(firstName),
                        lessonFont(QStringLiteral("Kids"), 29), Qt::white);
    hello->setObjectName(QStringLiteral("lesson-journey-greeting"));
    hello->setWordWrap(true);
    greeting->addWidget(hello);
    row->addLayout(greeting, 1);
    column->addLayout(row);

    column->addSpacing(22);
    auto* story = label(storyTitle, lessonFont(QStringLiteral("Kids"), 28), Qt::white);
    story->setWordWrap(true);
    column->addWidget(story);
    column->addSpacing(4);
    auto* sub = label(QString(), lessonFont(QStringLiteral("Sen"), 14), P::paleBlue);
    sub->setTextFormat(Qt::RichText);
    sub->setWordWrap(true);
    sub->setText(
        QStringLiteral("<div style=\"line-height:140%\">%1</div>").arg(subtitle.toHtmlEscaped()));
    column->addWidget(sub);

    column->addSpacing(22);
    // The same sentence serves as the visible count and as the spoken name of the bar, so the two
    // cannot differ.
    const QString line =
        QStringLiteral("%1 of %2 activities complete").arg(completedCount).arg(totalCount);
    auto* count = label(line, lessonFont(QStringLiteral("Sen"), 14, 700), Qt::white);
    count->setObjectName(QStringLiteral("lesson-journey-count"));
    column->addWidget(count);
    column->addSpacing(10);
    QColor track(Qt::white);
    track.setAlphaF(0.24);
    bar_ = new LessonProgressBar(9, 10, P::mint, track);
    bar_->setObjectName(QStringLiteral("lesson-journey-progress"));
    bar_->setAccessibleName(QStringLiteral("Lesson progress: ") + line);
    // A lesson without activities shows an empty bar and avoids a division by zero. The cast keeps
    // the fraction, so 3 of 4 gives 0.75 where integer division would give 0.
    bar_->setValue(totalCount > 0 ? double(completedCount) / totalCount : 0.0);
    column->addWidget(bar_);
}

double LessonJourneyHeader::progress() const {
    return bar_->value();
}

// Paints the rounded background itself, with a gradient from the top left to the bottom right
// corner. The frame's own painting is not called; the children are drawn on top afterwards.
void LessonJourneyHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, P::violet);
    g.setColorAt(1, P::blue);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), 28, 28);
}

} // namespace tessaly::play

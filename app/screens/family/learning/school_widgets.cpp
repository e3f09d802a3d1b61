/*
 * Styles and builds the small widgets that the school pages are made of. One style sheet, set on a
 * page by applyLook, reaches the widgets below it, and the factory functions merely tag each label
 * or button with a property that the sheet's selectors match. Colours chosen at run time can't be
 * in that shared sheet, so they go into a short sheet on the widget itself or are painted by hand,
 * as Panel and Bar do. The factories set object names so that callers can find the widgets again.
 */
#include "app/screens/family/learning/school_widgets.h"

#include "app/ui/zovu_look.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace tessaly::family::school_ui {

// The sheet is put together on the first call and kept for the whole run, so the theme is read
// once. The rules here come after the theme's own, which lets them win where both match with equal
// weight.
const QString& styleSheet() {
    static const QString sheet = ZovuLook::theme().styleSheet + QStringLiteral(R"(
QLabel[schoolText="heading"] { font-size: 17px; font-weight: 600; }
QLabel[schoolText="title"] { font-size: 24px; font-weight: 700; }
QLabel[schoolText="muted"] { color: #AEB6D4; }
QLabel[schoolText="small"] { color: #AEB6D4; font-size: 12px; }
QLabel[schoolText="warning"] { color: #FFCF79; }
QPushButton { min-height: 40px; border-radius: 18px; padding: 4px 18px; font-weight: 600; }
QPushButton[schoolButton="filled"] { background: #2DD4BF; color: #101425; border: none; }
QPushButton[schoolButton="filled"]:disabled { background: #3A4A5E; color: #8B95AD; }
QPushButton[schoolButton="outlined"] { background: transparent; color: #F4F6FF;
  border: 1px solid rgba(255, 255, 255, 0.35); }
QPushButton[schoolButton="outlined"]:disabled { color: #6F7890; border-color: #3A4358; }
QPushButton[schoolButton="text"] { background: transparent; color: #2DD4BF; border: none;
  padding: 4px 8px; }
QPushButton[schoolButton="text"]:disabled { color: #5F6B80; }
QPushButton[schoolChip="true"] { min-height: 32px; border-radius: 16px; padding: 2px 14px;
  background: rgba(255, 255, 255, 0.05); border: 1px solid rgba(255, 255, 255, 0.25);
  font-weight: 500; }
QPushButton[schoolChip="true"]:checked { background: rgba(45, 212, 191, 0.22);
  border: 1px solid #2DD4BF; }
QLineEdit, QPlainTextEdit, QComboBox { background: #1A1F36; color: #F4F6FF;
  border: 1px solid #4A5570; border-radius: 10px; padding: 6px 10px; min-height: 26px; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: #2DD4BF; }
QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled { color: #8B95AD; }
QComboBox QAbstractItemView { background: #1A1F36; color: #F4F6FF;
  selection-background-color: #2DD4BF; selection-color: #101425; }
QCheckBox { color: #F4F6FF; spacing: 10px; }
QCheckBox:disabled { color: #8B95AD; }
QCheckBox::indicator { width: 18px; height: 18px; border: 1px solid #8B95AD; border-radius: 5px;
  background: #1A1F36; }
QCheckBox::indicator:checked { background: #2DD4BF; border-color: #2DD4BF; }
QCheckBox::indicator:disabled { background: #2A3044; border-color: #4A5570; }
QTabWidget::pane { border: none; }
QTabBar::tab { background: transparent; color: #AEB6D4; padding: 10px 18px; border: none;
  border-bottom: 2px solid transparent; font-weight: 600; }
QTabBar::tab:selected { color: #F4F6FF; border-bottom: 2px solid #2DD4BF; }
QPushButton[schoolSection="true"] { background: transparent; border: none; color: #F4F6FF;
  font-size: 15px; font-weight: 600; padding: 8px 2px; text-align: left; }
QProgressBar { background: rgba(255, 255, 255, 0.08); border: none; border-radius: 3px;
  max-height: 6px; }
QProgressBar::chunk { background: #2DD4BF; border-radius: 3px; }
QScrollArea { background: transparent; border: none; }
)");
    return sheet;
}

// Has to be set on an ancestor of the widgets made below; without it their schoolText,
// schoolButton and schoolChip properties have no visible effect.
void applyLook(QWidget* page) {
    page->setPalette(ZovuLook::theme().palette);
    page->setStyleSheet(styleSheet());
}

QLabel* label(const QString& text, Text kind, const QString& objectName, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Set before the text, so that a title or name containing markup is shown literally instead of
    // being detected as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    l->setObjectName(objectName);
    // Indexed by the numeric value of Text, so the entries must keep the enum's order and a new
    // kind needs an entry here. "body" has no rule in the sheet above and keeps the general label
    // look.
    static const char* const kinds[] = {"body", "heading", "title", "muted", "small", "warning"};
    l->setProperty("schoolText", QString::fromLatin1(kinds[int(kind)]));
    return l;
}

// The widget's own sheet outranks the page's, so colour, size and weight given here beat the
// schoolText rules. QColor::name() yields #RRGGBB, which drops any transparency of the colour.
QLabel* colouredLabel(const QString& text, QColor colour, int pixels, bool bold,
                      const QString& objectName) {
    auto* l = label(text);
    l->setObjectName(objectName);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                         .arg(colour.name())
                         .arg(pixels)
                         .arg(bold ? 700 : 400));
    return l;
}

// Qt reads a single & in button text as the mark of a keyboard shortcut and hides it. Doubling it
// keeps it visible: "Read & write" becomes "Read && write" and is drawn as "Read & write".
QString buttonText(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

QPushButton* button(const QString& text, const QString& objectName, Button kind, QWidget* parent) {
    auto* b = new QPushButton(buttonText(text), parent);
    b->setObjectName(objectName);
    // Follows the order of the Button enum, as its value is the index.
    static const char* const kinds[] = {"filled", "outlined", "text"};
    b->setProperty("schoolButton", QString::fromLatin1(kinds[int(kind)]));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The button flips its own checked state on a click, and the sheet's :checked rule then changes
// the background and border. No exclusive group is set, so several chips can be checked side by
// side.
QPushButton* chip(const QString& text, const QString& objectName, bool selected, QColor colour,
                  QWidget* parent) {
    auto* b = new QPushButton(buttonText(text), parent);
    b->setObjectName(objectName);
    b->setProperty("schoolChip", true);
    b->setCheckable(true);
    b->setChecked(selected);
    b->setCursor(Qt::PointingHandCursor);
    // Sets the text colour alone; shape, border and background still come from the page's
    // schoolChip rules.
    b->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return b;
}

Choice::Choice(QWidget* parent) : QComboBox(parent) {
    // Strong focus accepts Tab and clicks but not the wheel. With a combo box's usual wheel focus,
    // scrolling over the box would focus it first and defeat the test in wheelEvent.
    setFocusPolicy(Qt::StrongFocus);
}

// Without focus the event is ignored, so it travels on to the parent and the page scrolls, rather
// than the selected value changing under a passing pointer.
void Choice::wheelEvent(QWheelEvent* event) {
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

Panel::Panel(const QString& objectName, QColor accent, QWidget* parent)
    : QFrame(parent), column_(new QVBoxLayout(this)), accent_(accent) {
    setObjectName(objectName);
    column_->setContentsMargins(18, 16, 18, 16);
    column_->setSpacing(8);
}

void Panel::setEdge(QColor colour) {
    edge_ = colour;
    // The left margin grows from 18 to 24, making room for the 6 pixel strip that paintEvent draws
    // once edge_ is valid.
    column_->setContentsMargins(24, 16, 18, 16);
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1 pixel border, which is centred on the path, falls on
    // whole pixels and isn't cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 18, 18);
    QColor ground = accent_;
    ground.setAlphaF(0.10f);
    // The opaque base goes first; the accent at 10% then tints it, so the panel looks the same on
    // any page background.
    p.fillPath(path, QColor(0x1A, 0x21, 0x38));
    p.fillPath(path, ground);
    if (edge_.isValid()) {
        p.save();
        // Clipping makes the square strip follow the rounded corners. The restore removes the clip
        // again before the border is drawn.
        p.setClipPath(path);
        p.fillRect(QRectF(0, 0, 6, height()), edge_);
        p.restore();
    }
    QColor border = accent_;
    border.setAlphaF(0.55f);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

// Takes a function instead of a finished body, so a section that is never opened costs nothing but
// its header.
Collapsible::Collapsible(const QString& title, const QString& objectName,
                         std::function<QWidget*()> body, QWidget* parent)
    : QWidget(parent), header_(new QPushButton(this)), make_(std::move(body)),
      column_(new QVBoxLayout(this)) {
    setObjectName(objectName);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    header_->setObjectName(objectName + QStringLiteral("-toggle"));
    header_->setProperty("schoolSection", true);
    header_->setText(buttonText(QStringLiteral("▸  ") + title));
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setCursor(Qt::PointingHandCursor);
    column_->addWidget(header_);
    // Keeps the plain title, because the header's own text already carries the arrow and doubled
    // ampersands. The arrow is chosen after setOpen has updated open_.
    connect(header_, &QPushButton::clicked, this, [this, title] {
        setOpen(!open_);
        header_->setText(
            buttonText((open_ ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + title));
    });
}

// Builds the body on the first opening and afterwards just shows or hides it, so what the user
// entered there survives closing. Closing before the first opening has no body to hide.
void Collapsible::setOpen(bool open) {
    open_ = open;
    if (open && !body_ && make_) {
        body_ = make_();
        column_->addWidget(body_);
    }
    if (body_)
        body_->setVisible(open);
}

// Fractions outside 0 to 1 are clamped, so 1.3 fills the bar exactly and a negative value leaves
// it empty.
Bar::Bar(double fraction, QColor colour, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), colour_(colour) {
    setObjectName(QStringLiteral("school-bar"));
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Bar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 24));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    if (fraction_ > 0) {
        p.setBrush(colour_);
        // At a width of 200, a fraction of 0.25 fills 50 pixels. The radius of 6 is half the fixed
        // height, which gives round ends.
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 6, 6);
    }
}

QScrollArea* scrollArea(const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The child selectors reach the widget inside the viewport, which would otherwise cover the
    // page's backdrop with its own fill.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.28); border-radius: 3px;"
        " min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    return scroll;
}

// Takes a widget off the page at once but deletes it later from the event loop, so it can be
// called from a signal handler of that very widget. Null is accepted.
void retire(QWidget* part) {
    if (!part)
        return;
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

QWidget* busyBar(const QString& objectName) {
    auto* bar = new QProgressBar;
    bar->setObjectName(objectName);
    // An equal minimum and maximum of 0 puts the bar in Qt's busy state, which shows movement
    // without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

} // namespace tessaly::family::school_ui

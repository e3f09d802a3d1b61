/*
 * Builds the dark themed labels, buttons, chips, cards and scroll areas that a page is assembled
 * from, each painted by its own code or coloured by one shared style sheet. The label and button
 * makers turn an enum value into a row of a small table, so the order of those tables has to
 * follow the enums. The chip row lays its chips out when it is resized and keeps the rectangles,
 * which painting, taps and chipRect then read. The collapsible section calls its maker at the
 * first opening and afterwards hides or shows what it got. Parts made without a parent belong to
 * the caller until a layout or another widget takes them.
 */
#include "app/screens/family_school_records/school_widgets.h"

#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <map>

namespace tessaly::family::school_ui {

// The string is built at the first call and kept, so the theme is read once. These rules follow
// the theme's own, and where two selectors are equally specific the later one wins.
const QString& styleSheet() {
    static const QString sheet = ZovuLook::theme().styleSheet + QStringLiteral(R"(
QPushButton { min-height: 40px; border-radius: 18px; padding: 4px 18px; font-weight: 600; }
QPushButton[schoolButton="filled"] { background: #2DD4BF; color: #101425; border: none; }
QPushButton[schoolButton="filled"]:disabled { background: #3A4A5E; color: #8B95AD; }
QPushButton[schoolButton="outlined"] { background: transparent; color: #F4F6FF;
  border: 1px solid rgba(255, 255, 255, 0.35); }
QPushButton[schoolButton="outlined"]:disabled { color: #6F7890; border-color: #3A4358; }
QPushButton[schoolButton="text"] { background: transparent; color: #2DD4BF; border: none;
  padding: 4px 8px; }
QPushButton[schoolButton="text"]:disabled { color: #5F6B80; }
QLineEdit, QPlainTextEdit, QComboBox { background: #1A1F36; color: #F4F6FF;
  border: 1px solid #4A5570; border-radius: 10px; padding: 6px 10px; min-height: 26px; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1px solid #2DD4BF;
  padding: 6px 10px; }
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

// The sheet set here cascades to the page's children, so the parts below get their colours once
// they are placed inside the page.
void applyLook(QWidget* page) {
    page->setPalette(ZovuLook::theme().palette);
    page->setStyleSheet(styleSheet());
}

// Starts from a copy of the application's font, so the family stays the same and a change here
// reaches no other widget. The size is in pixels and must be above zero.
QFont sharedFont(int pixels, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    return f;
}

namespace {

struct Look {
    QRgb ink;
    int pixels;
    int weight;
};

// The kind is used as an index without a check: the rows must stay in the order of Text, and a new
// kind needs a row here. For example, heading is value 1 and gives 17 pixels, demi-bold.
const Look& lookOf(Text kind) {
    static const Look looks[] = {{0xFFF4F6FF, 14, QFont::Normal}, {0xFFF4F6FF, 17, QFont::DemiBold},
                                 {0xFFF4F6FF, 24, QFont::Bold},   {0xFFAEB6D4, 13, QFont::Normal},
                                 {0xFFAEB6D4, 12, QFont::Normal}, {0xFFFFCF79, 14, QFont::Normal}};
    return looks[int(kind)];
}

} // namespace

// Bold is worked out from the table's weight. A title is Bold already, and a heading's DemiBold
// stays below the limit and is passed on as its weight.
QLabel* label(const QString& text, Text kind, const QString& objectName, QWidget* parent) {
    const Look& look = lookOf(kind);
    return colouredLabel(text, QColor::fromRgba(look.ink), look.pixels, look.weight >= QFont::Bold,
                         objectName, look.weight, parent);
}

QLabel* colouredLabel(const QString& text, QColor colour, int pixels, bool bold,
                      const QString& objectName, int weight, QWidget* parent) {
    // Drawn in its own ink at its own size: no style sheet of its own, whatever the page's says.
    auto* l = new ui::TextLabel({}, parent);
    // Set before the text arrives, so that a string with tags in it is shown letter for letter and
    // never parsed as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    l->setObjectName(objectName);
    l->setInk(colour);
    // Bold can raise the weight but not lower it: 400 with bold becomes 700, while 800 with bold
    // stays 800.
    l->setFont(sharedFont(pixels, bold ? std::max(weight, int(QFont::Bold)) : weight));
    return l;
}

// The line limit goes in with the constructor, before the text is set. Ink, size and weight come
// from the same table as for label.
QLabel* outsideLabel(const QString& outside, Text kind, const QString& objectName, int lines,
                     QWidget* parent) {
    const Look& look = lookOf(kind);
    auto* l = new ui::TextLabel(ui::TextLabel::Outside{lines}, parent);
    l->setOutsideText(outside);
    l->setObjectName(objectName);
    l->setInk(QColor::fromRgba(look.ink));
    l->setFont(sharedFont(look.pixels, look.weight));
    return l;
}

// A push button takes a single "&" as a shortcut mark and draws a doubled one as "&", so "Art &
// Music" is passed on as "Art && Music". The text is taken by value, and the caller's string stays
// unchanged.
QString buttonText(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

QPushButton* button(const QString& text, const QString& objectName, Button kind, QWidget* parent) {
    auto* b = new QPushButton(buttonText(text), parent);
    b->setObjectName(objectName);
    static const char* const kinds[] = {"filled", "outlined", "text"};
    // The sheet's schoolButton selectors match this value, so the names must be spelled as they
    // are there and follow the order of Button. Qt matches properties when it polishes a widget;
    // changing the value later needs the style applied again.
    b->setProperty("schoolButton", QString::fromLatin1(kinds[int(kind)]));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

Chip::Chip(const QString& text, QColor colour, QWidget* parent)
    : QAbstractButton(parent), colour_(colour) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    setFont(sharedFont(13, QFont::Medium));
}

// The width is the text plus 30, 15 for each side: a text 50 wide gives a chip of 80 by 34.
// Measuring is put off until a layout asks and then kept, as layouts ask often.
QSize Chip::sizeHint() const {
    if (width_ < 0)
        width_ = fontMetrics().horizontalAdvance(text()) + 30;
    return {width_, 34};
}

// A new font makes the kept width wrong, so it is dropped and measured again at the next sizeHint.
void Chip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        width_ = -1;
    QAbstractButton::changeEvent(event);
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    p.setPen(QPen(on ? QColor(0x2D, 0xD4, 0xBF) : QColor(255, 255, 255, 64), hasFocus() ? 2 : 1));
    p.setBrush(on ? QColor(45, 212, 191, 56) : QColor(255, 255, 255, 13));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(isEnabled() ? colour_ : QColor(0x8B, 0x95, 0xAD));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

Chip* chip(const QString& text, const QString& objectName, bool selected, QColor colour,
           QWidget* parent) {
    auto* c = new Chip(text, colour, parent);
    c->setObjectName(objectName);
    // Done before the caller can connect anything, so setting the first state sets off none of the
    // caller's handlers.
    c->setChecked(selected);
    return c;
}

// The widths are measured here and not again, so the font has to be set first. They stay in step
// with the items: widths_[i] belongs to items_[i].
ChipRow::ChipRow(QList<Item> items, QWidget* parent) : QWidget(parent), items_(std::move(items)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(sharedFont(13, QFont::Medium));
    const QFontMetrics metrics(font());
    QStringList names;
    for (const Item& item : items_) {
        widths_.append(metrics.horizontalAdvance(item.text) + 30);
        names << item.text;
    }
    setAccessibleName(names.join(QStringLiteral(", ")));
}

// With duplicate keys the first one is found. An unknown key gives -1, which click ignores.
int ChipRow::indexOf(const QString& key) const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].key == key)
            return i;
    return -1;
}

// Reports the index and leaves the item's checked mark as it is; showing the new choice is up to
// whoever handles the signal.
void ChipRow::click(int index) {
    if (index >= 0 && index < items_.size())
        Q_EMIT clicked(index);
}

constexpr int kChipHeight = 34, kChipGap = 8;

// Fills rows from the left and starts a new one when a chip would pass the width. Chips of 100,
// 120 and 90 at width 240 start at 0 and 108; the third would end at 326, so it goes to x 0, y 42,
// and the height is 76. The first chip of a row is never wrapped, so a chip wider than the row is
// cut to the width instead of leaving an empty row.
int ChipRow::place(int width, QList<QRect>* rects) const {
    int x = 0, y = 0;
    for (int w : widths_) {
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipHeight + kChipGap;
        }
        if (rects)
            rects->append(QRect(x, y, std::min(w, std::max(width, 1)), kChipHeight));
        x += w + kChipGap;
    }
    return items_.isEmpty() ? 0 : y + kChipHeight;
}

// An index out of range, or a call before the first resize, gives an empty rectangle.
QRect ChipRow::chipRect(int index) const {
    return rects_.value(index);
}

int ChipRow::heightForWidth(int width) const {
    return place(width, nullptr);
}

// The height depends on the width, so the hint assumes a row 600 wide; a layout that asks
// heightForWidth gets the height for the real one.
QSize ChipRow::sizeHint() const {
    return {600, heightForWidth(600)};
}

QSize ChipRow::minimumSizeHint() const {
    return {120, 0};
}

// place adds to the list it is given, so the old rectangles must go first or indexes would point
// at stale ones.
void ChipRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rects_.clear();
    place(width(), &rects_);
}

void ChipRow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    // Stopping at the shorter list covers a paint before the rectangles exist. Chips outside the
    // area to be redrawn are skipped.
    for (int i = 0; i < items_.size() && i < rects_.size(); ++i) {
        if (!event->rect().intersects(rects_[i]))
            continue;
        const Item& item = items_[i];
        const QRectF box = QRectF(rects_[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = hasFocus() && i == focus_;
        p.setPen(QPen(item.checked ? QColor(0x2D, 0xD4, 0xBF) : QColor(255, 255, 255, 64),
                      focused ? 2 : 1));
        p.setBrush(item.checked ? QColor(45, 212, 191, 56) : QColor(255, 255, 255, 13));
        p.drawRoundedRect(box, kChipHeight / 2.0, kChipHeight / 2.0);
        p.setPen(item.colour);
        p.drawText(rects_[i], Qt::AlignCenter, item.text);
    }
}

void ChipRow::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < rects_.size(); ++i)
        if (rects_[i].contains(event->position().toPoint())) {
            // The tapped chip becomes the one the keys act on. This comes before the signal, so a
            // handler already finds the new position.
            focus_ = i;
            click(i);
            return;
        }
    QWidget::mouseReleaseEvent(event);
}

// The ends do not wrap round: with three chips, Right on index 2 stays at 2. An empty row leaves
// first, as clamp needs an upper bound that is not below the lower one. Keys not used here go to
// the base class and can reach the parent.
void ChipRow::keyPressEvent(QKeyEvent* event) {
    if (items_.isEmpty())
        return QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        focus_ = std::clamp(focus_ + (event->key() == Qt::Key_Right ? 1 : -1), 0,
                            int(items_.size()) - 1);
        update();
        return;
    }
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        click(focus_);
        return;
    }
    QWidget::keyPressEvent(event);
}

// StrongFocus takes focus by Tab and click but not by the wheel. With wheel focus, the first turn
// over the box would give it the focus that wheelEvent tests for.
Choice::Choice(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

// Ignoring the event lets Qt offer it to the parent, so a scroll area around the box gets it.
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

// The left margin grows from 18 to 24, which keeps the content 18 clear of the 6 wide band. An
// invalid colour draws no band.
void Panel::setEdge(QColor colour) {
    edge_ = colour;
    column_->setContentsMargins(24, 16, 18, 16);
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 18, 18);
    QColor ground = accent_;
    ground.setAlphaF(0.10f);
    // The first fill is opaque, so the accent at 10 percent looks the same whatever lies behind
    // the card.
    p.fillPath(path, QColor(0x1A, 0x21, 0x38));
    p.fillPath(path, ground);
    if (edge_.isValid()) {
        p.save();
        // The clip makes the straight band follow the rounded corners. It is lifted before the
        // border is drawn, or the outer half of that line would be cut away.
        p.setClipPath(path);
        p.fillRect(QRectF(0, 0, 6, height()), edge_);
        p.restore();
    }
    QColor border = accent_;
    border.setAlphaF(0.55f);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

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
    connect(header_, &QPushButton::clicked, this, [this, title] {
        setOpen(!open_);
        header_->setText(
            buttonText((open_ ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + title));
    });
}

// The body is kept when closed, so its state is still there at the next opening. It joins the
// layout before it is shown, since a widget shown without a parent would open as a window of its
// own.
void Collapsible::setOpen(bool open) {
    open_ = open;
    if (open && !body_ && make_) {
        body_ = make_();
        column_->addWidget(body_);
    }
    if (body_)
        body_->setVisible(open);
}

// Fractions outside 0 to 1 are pulled in, so the fill never leaves the track: 1.4 is kept as 1.0.
// At 0.25 a bar 200 wide is filled for 50.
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
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 6, 6);
    }
}

QScrollArea* scrollArea(const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // The content follows the width of the area, so wrapping parts such as a chip row are laid out
    // again as it changes.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.28); border-radius: 3px;"
        " min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    return scroll;
}

// Null is accepted, so a part that was never built can be passed. Once the parent is gone nothing
// else owns the part, and deleteLater is what frees it.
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
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

} // namespace tessaly::family::school_ui

/*
 * Builds one dark palette and style sheet for the whole process and puts them on a widget tree
 * through ZovuLook::applyTo. Text roles pass from the table in text() through font() to
 * styleLabel(), scaled by the user's text size. ZovuBackdrop paints its gradient through
 * paintShared, which keeps finished pictures in the global QPixmapCache and copies them on later
 * repaints. The font family and the theme are settled on first use, so a QApplication has to exist
 * by then.
 */
#include "app/ui/zovu_look.h"

#include "app/core/platform/ui_platform.h"
#include "app/ui/text_label.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace tessaly::family {

// The font family is written into the sheet, so the application font in force at the first theme()
// call counts; a later change of it is not picked up here.
ZovuLook::ZovuLook() {
    const QColor text = QColor::fromRgba(zovu::kText);
    const QColor muted = QColor::fromRgba(zovu::kMuted);
    const QColor deep = QColor::fromRgba(zovu::kDeep);
    const QColor surface = QColor::fromRgba(zovu::kSurface);
    const QColor lavender = QColor::fromRgba(zovu::kLavender);
    palette.setColor(QPalette::Window, deep);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, QColor(0x20, 0x24, 0x3E));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::black);
    palette.setColor(QPalette::Highlight, lavender);
    palette.setColor(QPalette::HighlightedText, deep);
    palette.setColor(QPalette::Link, lavender);
    palette.setColor(QPalette::LinkVisited, lavender);
    palette.setColor(QPalette::ToolTipBase, text);
    palette.setColor(QPalette::ToolTipText, deep);
    palette.setColor(QPalette::Mid, QColor::fromRgba(zovu::kOutline));
    palette.setColor(QPalette::Dark, QColor::fromRgba(zovu::kCardBorder));
    // Set after the calls above, which fill every colour group and would overwrite these.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);

    // Only a font that is there is named: a missing family would leave each widget to look for
    // a substitute.
    const QString family =
        fontFamily() == QApplication::font().family()
            ? QString()
            : QStringLiteral("QWidget { font-family: \"%1\"; }\n").arg(fontFamily());
    // A least size in a style sheet counts the contents, without padding and border: a button's
    // 48 pixels are its contents' 48 here, and an icon button's 34 and 26 within its padding.
    styleSheet = family + QStringLiteral(R"(
QLabel { color: #F5F6FF; }
QLabel[tessalyRole="subtitle"], QLabel[tessalyRole="muted"] { color: #BCC6D9; }
QWidget[tessalyRole="brand"] { color: #B6A0FF; }
QFrame[tessalyRole="card"] { background: #20283D; border: 1px solid #3C4860; border-radius: 22px; }
QPushButton { background: #B6A0FF; color: #101425; border: none; border-radius: 18px;
  min-height: 48px; min-width: 12px; padding: 0 18px; font-weight: 700; }
QPushButton:hover { background: #C4B2FF; }
QPushButton:pressed { background: #A48CF5; }
QPushButton:disabled { background: rgba(245, 246, 255, 0.12); color: rgba(245, 246, 255, 0.38); }
QPushButton[flat="true"] { background: transparent; color: #B6A0FF; }
QPushButton[flat="true"]:hover { background: rgba(182, 160, 255, 0.10); }
QPushButton[flat="true"]:disabled { color: rgba(245, 246, 255, 0.38); }
QPushButton[zovuButton="outlined"] { background: transparent; color: #F5F6FF;
  border: 1px solid #64738D; }
QPushButton[zovuChip="true"] { background: #20283D; color: #F5F6FF;
  border: 1px solid rgba(245, 246, 255, 0.10); border-radius: 25px; padding: 0 16px;
  font-weight: 400; }
QPushButton[zovuChip="true"]:hover { background: #283149; }
QPushButton[zovuChip="true"]:checked { background: rgba(182, 160, 255, 0.22); }
QToolButton { color: #F5F6FF; background: transparent; border: 1px solid transparent;
  border-radius: 18px; padding: 6px 10px; min-height: 34px; min-width: 26px; }
QToolButton:hover { background: rgba(245, 246, 255, 0.08); }
QToolButton:pressed { background: rgba(245, 246, 255, 0.14); }
QToolButton#tessaly-language-picker { border: 1px solid #64738D; }
QToolButton#tessaly-language-picker { padding-right: 22px; }
QToolButton#tessaly-language-picker::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 6px; }
QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox { background: #20283D;
  color: #F5F6FF; border: 1px solid #64738D; border-radius: 18px; padding: 17px 15px;
  selection-background-color: rgba(182, 160, 255, 0.35); selection-color: #F5F6FF; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border: 2px solid #B6A0FF; padding: 16px 14px; }
QComboBox QAbstractItemView { background: #20283D; color: #F5F6FF; border: 1px solid #3C4860;
  selection-background-color: rgba(182, 160, 255, 0.22); selection-color: #F5F6FF; }
QMenu { background: #20283D; color: #F5F6FF; border: 1px solid #3C4860; border-radius: 18px;
  padding: 8px 0; }
QMenu::item { padding: 12px 20px; min-height: 24px; }
QMenu::item:selected { background: rgba(182, 160, 255, 0.22); }
QToolTip { background: #F5F6FF; color: #101425; border: none; border-radius: 8px;
  padding: 6px 8px; font-size: 14px; }
QFrame#tessaly-shell-header { background: rgba(16, 20, 37, 0.92);
  border-bottom: 1px solid rgba(255, 255, 255, 0.08); }
)");
}

QString ZovuLook::fontFamily() {
    // The answer is kept for the run: a font added after the first call is not seen.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Sen"))
                                      ? QStringLiteral("Sen")
                                      : QApplication::font().family();
    return family;
}

ZovuTextStyle ZovuLook::text(ZovuText role) {
    switch (role) {
    case ZovuText::HeadlineLarge:
        return {32, QFont::ExtraBold, zovu::kText, 1.1};
    case ZovuText::HeadlineMedium:
        return {25, QFont::ExtraBold, zovu::kText, 0};
    case ZovuText::TitleLarge:
        return {19, QFont::ExtraBold, zovu::kText, 0};
    case ZovuText::TitleMedium:
        return {15, QFont::Bold, zovu::kText, 0};
    case ZovuText::BodyLarge:
        return {16, QFont::Normal, zovu::kText, 1.5};
    case ZovuText::BodyMedium:
        return {15, QFont::Normal, zovu::kMuted, 1.45};
    case ZovuText::BodySmall:
        return {13, QFont::Normal, zovu::kMuted, 1.4};
    case ZovuText::LabelLarge:
        return {15, QFont::Bold, std::nullopt, 0};
    }
    return {};
}

// A QFont carries no line height; a caller that wants the role's has to take it from text().
QFont ZovuLook::font(ZovuText role) {
    const ZovuTextStyle style = text(role);
    QFont font = QApplication::font();
    font.setFamily(fontFamily());
    // HeadlineLarge at a scale of 1.2 gives 32 x 1.2 = 38.4, rounded to 38. The floor of 1 is
    // there because QFont rejects a pixel size of 0 or less.
    font.setPixelSize(std::max(1, qRound(style.size * platform::textScaleFactor())));
    font.setWeight(QFont::Weight(style.weight));
    return font;
}

void ZovuLook::styleLabel(ui::TextLabel* label, ZovuText role) {
    label->setFont(font(role));
    // LabelLarge is the role without a colour: it changes the font and leaves the ink as it was.
    if (const std::optional<QRgb> colour = text(role).colour)
        label->setInk(QColor::fromRgba(*colour));
}

const ZovuLook& ZovuLook::theme() {
    static const ZovuLook look;
    return look;
}

void ZovuLook::applyTo(QWidget* widget) {
    widget->setPalette(theme().palette);
    widget->setStyleSheet(theme().styleSheet);
}

int ZovuLook::motion(const QWidget*, int milliseconds) {
    // The setting is asked at each call. With 0 milliseconds a Qt animation goes straight to its
    // end value.
    return platform::reduceMotion() ? 0 : milliseconds;
}

ZovuBackdrop::ZovuBackdrop(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zovu-backdrop"));
    // It fills all of itself with an opaque gradient: what lies under it (the window's own
    // background, a whole window's fill) is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without margins the child covers the whole gradient. Adding it to the layout makes it a
    // child of the backdrop, which then deletes it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

namespace {

void fillBackdrop(QPainter& painter, const QRect& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0.0, QColor::fromRgba(ZovuBackdrop::kStops[0]));
    gradient.setColorAt(0.5, QColor::fromRgba(ZovuBackdrop::kStops[1]));
    gradient.setColorAt(1.0, QColor::fromRgba(ZovuBackdrop::kStops[2]));
    painter.fillRect(rect, gradient);
}

} // namespace

// Has to be called while the widget is being painted, since it opens a painter on it. `key` has to
// name everything the picture depends on apart from size and pixel ratio; two pictures under one
// key would both show as the one drawn first.
void paintShared(QWidget* widget, const QString& key, const std::function<void(QPainter&)>& paint,
                 bool opaque) {
    QPainter painter(widget);
    const qreal ratio = widget->devicePixelRatioF();
    // Rounded up so that a fractional size is covered: 101 wide at a ratio of 1.5 is 151.5, so 152
    // pixels.
    const QSize pixels(qCeil(widget->width() * ratio), qCeil(widget->height() * ratio));
    // Half the cache at most, so one picture never pushes out everything else.
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    // cacheLimit() is in kilobytes. With 10240 the half is 5,242,880 bytes: 1000 x 800 at ratio 1
    // needs 3,200,000 and is kept, at ratio 2 it needs 12,800,000 and is drawn directly.
    if (pixels.isEmpty() || bytes > qint64(QPixmapCache::cacheLimit()) * 1024 / 2) {
        paint(painter);
        return;
    }
    // The ratio belongs to the name because 200 wide at ratio 1 and 100 wide at ratio 2 have equal
    // pixels but different drawings.
    const QString name =
        key + QStringLiteral(":%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(ratio);
    QPixmap drawn;
    if (!QPixmapCache::find(name, &drawn)) {
        drawn = QPixmap(pixels);
        // Set before painting, so that `paint` can draw in the widget's own units.
        drawn.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, so what `paint` leaves out has to be cleared
        // first.
        if (!opaque)
            drawn.fill(Qt::transparent);
        QPainter copy(&drawn);
        paint(copy);
        copy.end();
        // `drawn` is painted below whether or not the cache accepts it.
        QPixmapCache::insert(name, drawn);
    }
    painter.drawPixmap(0, 0, drawn);
}

// Size alone decides the gradient, so one fixed key serves all backdrops. The lambda runs only
// when no copy is found or the picture is too large to keep.
void ZovuBackdrop::paintEvent(QPaintEvent*) {
    // A gradient over a whole window is slow to fill, and the backdrop repaints under every
    // change of its transparent children.
    paintShared(
        this, QStringLiteral("zovu-backdrop"),
        [this](QPainter& painter) { fillBackdrop(painter, rect()); }, true);
}

} // namespace tessaly::family

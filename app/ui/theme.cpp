/*
 * Turns the fixed colours and a ThemeOptions value into a palette, a style sheet and a scaled
 * font, and applyApplicationTheme puts all three on the application. Colours enter the sheet as
 * hex text through arg(), text sizes through @name@ marks replaced afterwards. For single widgets,
 * setRole makes a widget match the sheet's tessalyRole rules, while setTextSize reads the text
 * scale at the time of the call.
 */
#include "app/ui/theme.h"

#include "app/core/platform/ui_platform.h"
#include "app/ui/ui_capabilities.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

namespace tessaly::ui {
namespace {

// Drops the alpha byte: 0xFF0F766E becomes "#0f766e". A translucent colour has to be written as
// rgba() in the sheet.
QString hex(QRgb rgb) {
    return QColor::fromRgba(rgb).name(QColor::HexRgb);
}

} // namespace

// The struct is filled by position, so this order has to stay that of its members.
ThemeOptions ThemeOptions::current() {
    return {UiCapabilities::lowPowerUi(), platform::textScaleFactor(), platform::reduceMotion()};
}

QPalette applicationPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor::fromRgba(colors::background));
    p.setColor(QPalette::WindowText, QColor::fromRgba(colors::text));
    p.setColor(QPalette::Base, QColor::fromRgba(colors::surface));
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(colors::background));
    p.setColor(QPalette::Text, QColor::fromRgba(colors::text));
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(colors::mutedText));
    p.setColor(QPalette::Button, QColor::fromRgba(colors::surface));
    p.setColor(QPalette::ButtonText, QColor::fromRgba(colors::text));
    p.setColor(QPalette::Highlight, QColor::fromRgba(colors::primary));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgba(colors::primary));
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(colors::text));
    p.setColor(QPalette::ToolTipText, Qt::white);
    // The calls above set a colour for every colour group, so the disabled ones come last; set
    // earlier, they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(colors::mutedText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgba(colors::mutedText));
    return p;
}

QString applicationStyleSheet(const ThemeOptions& options) {
    QString css = QStringLiteral(R"(
QWidget[tessalyRole="brand"] { color: %1; font-weight: 700; letter-spacing: 3px; font-size: @brand@; }
QLabel[tessalyRole="title"] { font-size: @title@; font-weight: 600; }
QLabel[tessalyRole="heading"] { font-size: @heading@; font-weight: 600; }
QLabel[tessalyRole="subtitle"] { font-size: @subtitle@; color: %2; }
QLabel[tessalyRole="muted"] { color: %2; }
QFrame[tessalyRole="card"] { background: %3; border: 1px solid %4; border-radius: 16px; }
QPushButton {
  background: %1; color: white; border: none; border-radius: 10px;
  padding: 9px 20px; font-weight: 600;
}
QPushButton:disabled { background: %4; color: %2; }
QPushButton[flat="true"] { background: transparent; color: %1; }
QToolButton { border: 1px solid %4; border-radius: 10px; padding: 6px 10px; background: %3; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox {
  border: 1px solid %4; border-radius: 8px; padding: 6px 8px; background: %3;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: %1; }
QToolTip { background: %5; color: white; border: none; padding: 4px 8px; }
)")
                      .arg(hex(colors::primary), hex(colors::mutedText), hex(colors::surface),
                           hex(colors::border), hex(colors::text));
    // Sizes written in the style sheet follow the text scale like the application font.
    const auto pt = [&](double size) -> QString {
        // At a text scale of 1.5 the title becomes 20 x 1.5 = "30.0pt".
        return QString::number(size * options.textScale, 'f', 1) + QStringLiteral("pt");
    };
    css.replace(QStringLiteral("@brand@"), pt(8));
    css.replace(QStringLiteral("@title@"), pt(20));
    css.replace(QStringLiteral("@heading@"), pt(14));
    css.replace(QStringLiteral("@subtitle@"), pt(11));
    // This block numbers its own %1 to %3 and is appended after the first arg() has run, so the
    // two sets do not mix. Its rgba(15, 118, 110) is colors::primary written out and does not
    // follow a change of it.
    if (!options.lowPowerUi) {
        // Hover and press feedback are what low-power UI leaves out.
        css += QStringLiteral(R"(
QPushButton:hover { background: %1; }
QPushButton:pressed { background: %2; }
QPushButton[flat="true"]:hover { background: rgba(15, 118, 110, 0.08); }
QToolButton:hover { border-color: %3; }
)")
                   .arg(hex(colors::primaryLight), hex(colors::primaryDark), hex(colors::primary));
    }
    return css;
}

int themeAnimationMs(const ThemeOptions& options) {
    return options.lowPowerUi || options.reduceMotion ? 0 : 200;
}

void applyApplicationTheme(const ThemeOptions& options) {
    // Kept from the first call, before setFont below changes the application font, so each later
    // scale starts from the same size: 10 points at 1.5 give 15, and at 1.0 afterwards 10 again.
    static const QFont base = QApplication::font();
    QFont font = base;
    // A font sized in pixels reports a point size of -1, so it is scaled by its pixel size
    // instead.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * options.textScale);
    else if (base.pixelSize() > 0)
        font.setPixelSize(qRound(base.pixelSize() * options.textScale));
    QApplication::setFont(font);
    QApplication::setPalette(applicationPalette());
    qApp->setStyleSheet(applicationStyleSheet(options));
}

// The size comes from `points`, not from the widget's present font, so calling again does not
// compound. After a change of the text scale it has to be called again.
void setTextSize(QWidget* widget, double points, bool bold) {
    QFont f = widget->font();
    f.setPointSizeF(points * platform::textScaleFactor());
    f.setBold(bold);
    widget->setFont(f);
}

QIcon glyphIcon(const QString& glyph, int size, QColor color) {
    QIcon icon;
    // Drawn at twice the size too, so a high-density screen gets a sharp one.
    for (const int px : {size, size * 2}) {
        // For size 20 the pixmaps are 20 and 40 pixels wide, with glyphs of 16 and 32 pixels.
        QPixmap pixmap(px, px);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        QFont f = QApplication::font();
        f.setPixelSize(qRound(px * 0.8));
        p.setFont(f);
        p.setPen(color);
        p.drawText(QRect(0, 0, px, px), Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void setRole(QWidget* widget, const char* role) {
    // Qt does not match property selectors again when a property changes; unpolish and polish,
    // after the property is set, make it do so.
    widget->setProperty("tessalyRole", QString::fromLatin1(role));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace tessaly::ui

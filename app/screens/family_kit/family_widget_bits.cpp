/*
 * Builds small pieces for family pages: a scaled font, plain-text labels, pill buttons, a
 * see-through scroll area and pictures from the asset bundle. The widgets belong to the parent
 * passed in, except that backdropScroll takes none and leaves ownership to its caller. Nothing is
 * remembered between calls but the font lookup in familyFont and Qt's shared pixmap cache used by
 * bundlePixmap. clearLayout and onLightFamilyPage instead work on widgets that already exist, one
 * emptying a layout and the other reading the page's tone from the parents.
 */
#include "app/screens/family_kit/family_widget_bits.h"

#include "app/core/platform/ui_platform.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace tessaly::family::bits {

// The installed fonts are searched on the first call only, so a "Sen" registered later goes
// unnoticed until a restart.
QFont familyFont(double pixelSize, int weight) {
    // "Sen" is not packaged on every system; the application font stands in for it.
    static const bool hasSen = QFontDatabase::families().contains(QStringLiteral("Sen"));
    QFont font = QApplication::font();
    if (hasSen)
        font.setFamily(QStringLiteral("Sen"));
    // Qt refuses a pixel size of zero or less, hence the floor of 1. A size of 15 at a text scale
    // of 1.3 gives 19.5, which rounds to 20.
    font.setPixelSize(std::max(1, qRound(pixelSize * platform::textScaleFactor())));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The layout itself survives, empty and ready to be filled again. Widgets are deleted at once
// rather than through deleteLater, so this must not run from a signal handler of a widget inside
// the layout.
void clearLayout(QLayout* layout) {
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // takeAt has already released the item, so it must be freed here. For a nested layout the
        // item is that layout, which is why it is emptied first.
        delete item;
    }
}

// At each level a valid "familyTone" property is read before the object name, so a page can state
// its tone even on a widget called "zovu-backdrop". Any tone other than "light" counts as dark.
bool onLightFamilyPage(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant tone = w->property("familyTone");
        if (tone.isValid())
            return tone.toString() == u"light";
        const QString name = w->objectName();
        if (name == u"zovu-backdrop" || name == u"zovu-sheet")
            return false;
    }
    // No ancestor decided, so the widget's own window colour does: lightness runs from 0 to 255
    // and the upper half is light. A null widget skips the loop and counts as dark.
    return widget && widget->palette().color(QPalette::Window).lightness() >= 128;
}

QPixmap bundlePixmap(const QString& asset, int height) {
    // Decoded and scaled once per file version and height: the coins and badges of a page are
    // asked for again every time it is built.
    const QFileInfo file(QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset));
    // Modification time and size are part of the key, so a replaced file misses the old entry and
    // is decoded afresh.
    const QString key = QStringLiteral("family-bundle:%1:%2:%3:%4")
                            .arg(file.absoluteFilePath())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size())
                            .arg(height);
    QPixmap scaled;
    if (QPixmapCache::find(key, &scaled))
        return scaled;
    const QPixmap picture(file.filePath());
    // A failed load is returned without being cached, so a file that turns up later is found on
    // the next call.
    if (picture.isNull())
        return picture;
    // The width follows the aspect ratio: a 200 by 100 picture asked for at height 40 becomes 80
    // by 40.
    scaled = picture.scaledToHeight(height, Qt::SmoothTransformation);
    QPixmapCache::insert(key, scaled);
    return scaled;
}

ui::TextLabel* inkedPlainLabel(const QString& text, QColor ink, QWidget* parent, bool wrap) {
    auto* label = new ui::TextLabel({}, parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    label->setInk(ink);
    return label;
}

QLabel* namedPlainLabel(const QString& text, const QString& objectName, const QString& style,
                        QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(style);
    return label;
}

QPushButton* pillButton(const QString& text, const QString& objectName, bool filled,
                        const PillLook& look, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(look.height);
    button->setCursor(Qt::PointingHandCursor);
    // Each arg call fills the lowest marker still open, so the calls must stay in marker order.
    // disabledFill matters only to the filled form and dimOutline only to the outlined one, where
    // an unset flag leaves the last marker empty.
    button->setStyleSheet(
        filled ? QStringLiteral("QPushButton { background: %1; color: #101425; border: none; "
                                "border-radius: %2px; padding: 0 %3px; font-weight: 700; } "
                                "QPushButton:disabled { background: %4; color: #2A2F45; }")
                     .arg(QLatin1String(look.fill))
                     .arg(look.radius)
                     .arg(look.filledPadding)
                     .arg(QLatin1String(look.disabledFill))
               : QStringLiteral("QPushButton { background: transparent; color: #F5F6FF; "
                                "border: 1px solid #64738D; border-radius: %1px; padding: 0 %2px; "
                                "font-weight: 700; } QPushButton:disabled { color: #6B7488;%3 }")
                     .arg(look.radius)
                     .arg(look.outlinedPadding)
                     .arg(look.dimOutline ? QStringLiteral(" border-color: #3C4860;") : QString()));
    return button;
}

QScrollArea* backdropScroll(const QString& objectName, const QString& bodyName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body widget must carry exactly `bodyName` as its object name, or the transparent rule
    // misses it. "qt_scrollarea_viewport" is the name Qt itself gives the viewport.
    scroll->setStyleSheet(
        QStringLiteral(
            "QScrollArea#%1, QWidget#qt_scrollarea_viewport, "
            "QWidget#%2 { background: transparent; border: none; } "
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; } "
            "QScrollBar::handle:vertical { background: rgba(245, 246, 255, 0.28); "
            "border-radius: 3px; min-height: 40px; } "
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(objectName, bodyName));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace tessaly::family::bits

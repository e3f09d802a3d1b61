/*
 * Builds text fonts, empties layouts, tells light pages from dark ones and loads bundled pictures
 * at a wanted height. The functions are independent and keep no state besides the font lookup,
 * which runs once.
 */
#include "app/screens/family/presentation/family_widget_bits.h"

#include "app/core/platform/ui_platform.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QWidget>

namespace tessaly::family::bits {

QFont familyFont(double pixelSize, int weight) {
    // "Sen" is not packaged on every system; the application font stands in for it.
    static const bool hasSen = QFontDatabase::families().contains(QStringLiteral("Sen"));
    QFont font = QApplication::font();
    if (hasSen)
        font.setFamily(QStringLiteral("Sen"));
    // Rounding comes after scaling, and the floor of 1 keeps setPixelSize from being given zero:
    // 14 at a text scale of 1.3 gives 18.2, so 18.
    font.setPixelSize(std::max(1, qRound(pixelSize * platform::textScaleFactor())));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void clearLayout(QLayout* layout) {
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // A nested layout is its own layout item, so this also frees the inner layout that the
        // recursion has just emptied.
        delete item;
    }
}

// The nearest ancestor with a valid tone decides, so a dark card on a light page counts as dark.
bool onLightFamilyPage(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant tone = w->property("familyTone");
        if (tone.isValid())
            return tone.toString() == u"light";
        const QString name = w->objectName();
        if (name == u"zovu-backdrop" || name == u"zovu-sheet")
            return false;
    }
    return widget && widget->palette().color(QPalette::Window).lightness() >= 128;
}

QPixmap bundlePixmap(const QString& asset, int height) {
    const QPixmap picture(QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset));
    if (picture.isNull())
        return picture;
    return picture.scaledToHeight(height, Qt::SmoothTransformation);
}

} // namespace tessaly::family::bits

/*
 * Turns window sizes and text scale into the widths, heights and layout switches of the family
 * pages, each function a pure calculation with no shared state.
 */
#include "app/features/family_presentation/family_layout.h"

#include <algorithm>
#include <cmath>

namespace tessaly::family {

int familyAppBarHeight(double textScale) {
    return 20.0 * textScale > 30.0 ? 104 : 64;
}

int familyNavDivisor(int items, double width, double textScale) {
    // With three or more items, large text on a narrow bar gives two boxes a row; the outer max
    // keeps the divisor at 1 or more even for zero items.
    if (textScale > 1.5 && width < 500)
        return std::max(1, std::min(items, 2));
    return std::max(1, items);
}

QString familyNavFullLabel(const QString& id) {
    return id == u"Do" ? QStringLiteral("My Missions") : id;
}

FamilyBubbleGrid familyBubbleGrid(double width, int minCellWidth, double textScale) {
    const double cell = minCellWidth + (textScale > 1.5 ? 60 : 0);
    FamilyBubbleGrid grid;
    // At width 360 with a 100 minimum, three columns fit, and two 12-wide gaps leave (360 - 24) /
    // 3 = 112 for each bubble.
    grid.columns = cell > 0 ? std::clamp(int(std::floor(width / cell)), 1, 4) : 1;
    grid.cellWidth = std::clamp((width - 12.0 * (grid.columns - 1)) / grid.columns, 0.0, 240.0);
    return grid;
}

bool zovuCompact(int windowHeight, int keyboardInset) {
    return windowHeight - keyboardInset < 650;
}

int zovuAppBarHeight(bool compact, double textScale) {
    if (compact || textScale <= 1.3)
        return 56;
    return std::clamp(int(std::lround(textScale * 72)), 56, 156);
}

int zovuSheetHeight(int windowHeight, int keyboardInset) {
    // The keyboard comes off after the 92% share: 800 high with a 300 keyboard gives 736 - 300 =
    // 436.
    return std::clamp(int(std::lround(windowHeight * 0.92 - keyboardInset)), 160, 900);
}

bool zovuSheetButtonInList(int windowHeight, int keyboardInset) {
    return windowHeight - keyboardInset < 480;
}

bool zovuSectionStacked(double textScale, int width) {
    return textScale > 1.4 && width < 480;
}

} // namespace tessaly::family

#pragma once

#include <QString>

namespace tessaly::family {

// The family pages' size rules, kept apart from the widgets so they read as plain numbers.

// The frame's app bar grows once a 20-point font turns into more than 30 points.
int familyAppBarHeight(double textScale);

// How many equal boxes share the bottom bar's width: one per item, or two a row when the text
// is large and the bar narrow.
int familyNavDivisor(int items, double width, double textScale);

// The bottom bar and rail label of an item id: "Do" reads "My Missions", any other id itself.
QString familyNavFullLabel(const QString& id);

struct FamilyBubbleGrid {
    int columns = 1;
    double cellWidth = 0;
};
// Columns of a bubble grid over `width` and each bubble's width.
FamilyBubbleGrid familyBubbleGrid(double width, int minCellWidth, double textScale);

// The missions look's page rules.
bool zovuCompact(int windowHeight, int keyboardInset = 0);
int zovuAppBarHeight(bool compact, double textScale);
int zovuSheetHeight(int windowHeight, int keyboardInset = 0);
// On a short window the sheet's main button scrolls with the content.
bool zovuSheetButtonInList(int windowHeight, int keyboardInset = 0);
// A section's action drops below its title with large text in a narrow area.
bool zovuSectionStacked(double textScale, int width);

} // namespace tessaly::family

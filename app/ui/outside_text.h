#pragma once

// The one way a screen shows text from outside; the painting itself lives with the logic, so
// documents draw names the same way (see app/core/outside_text.h).
#include "app/core/outside_text.h"

namespace tessaly::ui {

using text::drawOutsideLine;
using text::drawOutsideText;
using text::isolatedOutsideText;
using text::outsideLineOf;
using text::outsideTextForWidth;
using text::outsideTextLines;

} // namespace tessaly::ui

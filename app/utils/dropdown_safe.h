#pragma once

#include <QString>
#include <optional>

namespace tessaly::utils {

// Canonical values for choice lists: stored learner data arrives in many spellings ("afr",
// "Grade R", "Level 05") and a choice list shows a value only when it is one of its items.
namespace DropdownSafe {

// Trimmed, lower case, every run of white space one space.
QString normalizeKey(const std::optional<QString>& text);
// "Afrikaans", "English" or none.
std::optional<QString> canonicalLanguage(const std::optional<QString>& text);
// The first run of one or two digits clamped to min..max, as text; none without a digit.
std::optional<QString> parseLevelToCanonical(const std::optional<QString>& text, int min = 0,
                                             int max = 13);
// "R", "1" to "12", or none.
std::optional<QString> parseGradeToCanonical(const std::optional<QString>& text);

} // namespace DropdownSafe
} // namespace tessaly::utils

#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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

// One choice of a list: what it stands for and what it shows.
struct DropdownItem {
    QString value;
    QString label;
    bool operator==(const DropdownItem&) const = default;
};

// The one item whose key equals the value's; none for an empty key, no match or several.
std::optional<QString> safeValue(const std::optional<QString>& value, const QStringList& items);
// The values in their canonical form where the function gives one, without blank keys and
// without a key seen before.
using Canonicaliser = std::function<std::optional<QString>(const std::optional<QString>&)>;
QList<DropdownItem> buildUniqueItems(const QStringList& values, const Canonicaliser& canonical);

} // namespace DropdownSafe
} // namespace tessaly::utils

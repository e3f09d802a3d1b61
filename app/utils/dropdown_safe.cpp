/*
 * Reduces free spellings of languages, levels and grades to one canonical text and matches values
 * to list items by a reduced key. Each parser starts with normalizeKey, so case and extra spaces
 * do not matter, and a blank text gives none. buildUniqueItems makes the choices of a list, and
 * safeValue finds which item a stored value selects.
 */
#include "app/utils/dropdown_safe.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tessaly::utils::DropdownSafe {

namespace {
const QRegularExpression& whiteSpaceRun() {
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}
const QRegularExpression& digitRun() {
    static const QRegularExpression re(QStringLiteral("\\d{1,2}"));
    return re;
}
// Takes two digits at most: "level 125" gives 12. So toInt() cannot overflow.
std::optional<int> firstNumber(const QString& key) {
    const auto match = digitRun().match(key);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).toInt();
}
} // namespace

QString normalizeKey(const std::optional<QString>& text) {
    if (!text)
        return {};
    return text->trimmed().toLower().replace(whiteSpaceRun(), QStringLiteral(" "));
}

std::optional<QString> canonicalLanguage(const std::optional<QString>& text) {
    const QString key = normalizeKey(text);
    if (key.isEmpty())
        return std::nullopt;
    // A prefix is enough here, so "afr" and "Afrikaans (home)" both match; the two-letter code has
    // to be the whole key.
    if (key.startsWith(QLatin1String("afr")) || key == QLatin1String("af"))
        return QStringLiteral("Afrikaans");
    if (key.startsWith(QLatin1String("eng")) || key == QLatin1String("en"))
        return QStringLiteral("English");
    return std::nullopt;
}

std::optional<QString> parseLevelToCanonical(const std::optional<QString>& text, int min, int max) {
    const QString key = normalizeKey(text);
    if (key.isEmpty())
        return std::nullopt;
    const auto number = firstNumber(key);
    if (!number)
        return std::nullopt;
    // "Level 05" gives "5", and "level 20" with the default range "13". std::clamp requires that
    // min does not exceed max.
    return QString::number(std::clamp(*number, min, max));
}

std::optional<QString> parseGradeToCanonical(const std::optional<QString>& text) {
    const QString key = normalizeKey(text);
    if (key.isEmpty())
        return std::nullopt;
    static const QStringList exact = {QStringLiteral("r"), QStringLiteral("grade r"),
                                      QStringLiteral("gr r"), QStringLiteral("grade 00"),
                                      QStringLiteral("0")};
    // "grade 0" is reception only as a number of its own: "grade 05" is grade 5.
    static const QRegularExpression within(
        QStringLiteral("grade r|graad r|grade 0(?!\\d)|grade00(?!\\d)"));
    const QString reception = QStringLiteral("R");
    if (exact.contains(key) || within.match(key).hasMatch())
        return reception;
    if (const auto number = firstNumber(key)) {
        if (*number == 0)
            return reception;
        // A larger number falls through: "grade 13" ends as none.
        if (*number <= 12)
            return QString::number(*number);
    }
    // Tried last: "reception" gives R, while a key such as "r 3" has already given "3".
    if (key.startsWith(QLatin1Char('r')))
        return reception;
    return std::nullopt;
}

std::optional<QString> safeValue(const std::optional<QString>& value, const QStringList& items) {
    const QString key = normalizeKey(value);
    if (key.isEmpty())
        return std::nullopt;
    std::optional<QString> found;
    for (const QString& item : items) {
        if (normalizeKey(item) != key)
            continue;
        // Two items with one key: neither is safe to show as chosen.
        if (found)
            return std::nullopt;
        // The list's own spelling is returned, not the value's: "grade r" finds "Grade R".
        found = item;
    }
    return found;
}

QList<DropdownItem> buildUniqueItems(const QStringList& values, const Canonicaliser& canonical) {
    QList<DropdownItem> items;
    QSet<QString> seen;
    for (const QString& value : values) {
        // An empty function, or one that gives none, leaves the value as it came. With
        // canonicalLanguage, "afr", "Afrikaans" and "Zulu" become the two items Afrikaans and
        // Zulu.
        const QString text = (canonical ? canonical(value) : std::nullopt).value_or(value);
        const QString key = normalizeKey(text);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        items.append({text, text});
    }
    return items;
}

} // namespace tessaly::utils::DropdownSafe

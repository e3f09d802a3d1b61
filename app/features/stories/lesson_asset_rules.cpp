/*
 * Checks plain text against two independent rules, the five-group letter file and the single word
 * game letter, with functions that keep nothing between calls.
 */
#include "app/features/stories/lesson_asset_rules.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::stories {

std::optional<QStringList> verifiedTicketGroups(const QString& text) {
    static const QRegularExpression sixLetters(QStringLiteral("^[a-z]{6}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList groups;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            groups.append(trimmed);
    }
    if (groups.size() != 5)
        return std::nullopt;
    for (const QString& group : groups) {
        if (!sixLetters.match(group).hasMatch())
            return std::nullopt;
        const QString lower = group.toLower();
        // The set is built from lower-cased letters, so A and a count as one: Planet gives six and
        // passes, while Letter gives only l, e, t and r, and one such group rejects the whole
        // file.
        if (QSet<QChar>(lower.begin(), lower.end()).size() != 6)
            return std::nullopt;
    }
    return groups;
}

bool isWordGameLetter(const QString& text) {
    // Size counts UTF-16 units, so an é stored as e plus a combining accent has size 2 and is
    // refused.
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).unicode();
    // The upper-case forms of à-ö and ø-þ; ß and ÿ have none in Latin-1.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xE0 && c <= 0xF6) ||
           (c >= 0xF8 && c <= 0xFF) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE);
}

} // namespace tessaly::stories

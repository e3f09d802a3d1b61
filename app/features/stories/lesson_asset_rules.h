#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::stories {

// The rules the packaged lesson files keep, in one place for the activities that read them.

// The five letter groups of a ticket group file: lines split at line feeds, trimmed, empty ones
// dropped; exactly five lines, each six letters a-z in either case, six different ones when
// lower-cased. None when the file breaks the rule.
std::optional<QStringList> verifiedTicketGroups(const QString& text);

// One letter the word game takes: a-z, or the Latin-1 letters à-ö and ø-ÿ, in either case.
bool isWordGameLetter(const QString& text);

} // namespace tessaly::stories

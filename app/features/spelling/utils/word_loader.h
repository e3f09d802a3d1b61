#pragma once

#include "app/core/errors.h"

#include <QString>
#include <QStringList>

namespace tessaly::spelling {

// A spelling list that holds a character no list may hold.
class SpellingFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// Every entry of a spelling list in file order, repeats kept. Throws SpellingFormatError.
QStringList parseLegacySplWords(const QString& text);
// The first ten entries that differ ignoring letter case, the first spelling kept.
QStringList parseSplWords(const QString& text);

} // namespace tessaly::spelling

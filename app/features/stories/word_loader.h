#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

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

// Where a story's list is read from: `splPath` when given, else the packaged list of the story
// in the language's folder ("assets/VLAK3/DIE HOND.SPL", "assets/LEVEL2/TOM.SPL").
QString splListPath(const QString& language, const QString& storyName,
                    const std::optional<QString>& splPath, const QString& level);
// The first ten distinct words of a story's list. Read failures and the format error pass on
// unchanged; a story name that could leave its folder fails as a missing list.
QCoro::Task<QStringList> loadWordsFromSplFile(QString language, QString storyName,
                                              std::optional<QString> splPath, QString level);

} // namespace tessaly::spelling

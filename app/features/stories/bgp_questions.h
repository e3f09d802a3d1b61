#pragma once

#include "app/core/errors.h"

#include <QList>
#include <QString>
#include <utility>

namespace tessaly::stories {

// A question or story file that cannot be read as it must be.
class StoryFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// One comprehension question as the lesson activities read it.
struct BgpQuestion {
    // Trimmed; begins with the question's number as the file writes it ("1) Who ...").
    QString prompt;
    // Upper-case letter to text, in the order the letters first appear.
    QList<std::pair<QString, QString>> options;
    // The text after "@", trimmed and upper-cased.
    QString answer;

    bool operator==(const BgpQuestion&) const = default;
};

// The questions of a question file, in file order. Tolerant reading leaves out what it cannot
// read; strict reading (the reward engine's) throws StoryFormatError at the first doubt. Both
// refuse control characters and the replacement character.
QList<BgpQuestion> parseBgpQuestions(const QString& text, bool strict = false);

} // namespace tessaly::stories

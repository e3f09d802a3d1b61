#pragma once

#include "app/features/stories/bgp_questions.h"
#include "app/features/stories/centre_story_records.h"
#include "app/features/stories/story_file_loader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tessaly::stories {

// The question reader of imported files and of built-in stories the editor copies: it never
// fails, and leaves out what it cannot read.
class BgpParser {
public:
    static QList<CentreStoryQuestion> parseToCentreQuestions(const QString& text);
};

// Question text as the centre's own files keep it: "1) prompt", up to four option lines, the
// answer line and an empty line between questions; no line feed at the end.
class BgpWriter {
public:
    // StoryArgumentError for a question without options.
    static QString build(const QList<CentreStoryQuestion>& questions);
};

// What the files a user picked give a story draft; a part is none when no file of its kind
// was picked.
struct StoryFileImport {
    std::optional<QString> title;
    std::optional<QString> storyText;
    std::optional<QStringList> spellingWords;
    std::optional<QList<CentreStoryQuestion>> questions;

    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // The picked files by name, in the order picked. StoryFormatError with a text for the user.
    static StoryFileImport parse(const QList<std::pair<QString, QByteArray>>& files);
};

} // namespace tessaly::stories

#pragma once

#include "app/core/json.h"
#include "app/features/stories/centre_story_records.h"

#include <QDateTime>
#include <optional>

namespace tessaly::stories {

// The records' JSON forms. The readers never fail on an object: a missing or odd value takes
// its default; a missing or unreadable time is the time of reading (`now`).
CentreStoryQuestion questionFromJson(const Json& object);
Json questionToJson(const CentreStoryQuestion& question);

CentreStoryMeta metaFromJson(const Json& object, const QDateTime& now);
// The members in their fixed order; `questions` last, only when given.
Json metaToJson(const CentreStoryMeta& meta,
                const std::optional<QList<CentreStoryQuestion>>& questions = std::nullopt);

// The elements of "questions" that are objects; none without a list.
QList<CentreStoryQuestion> questionsFromPayload(const Json& object);
// The texts of "spelling_words", trimmed, blanks dropped; none without a list.
QStringList spellingWordsFromPayload(const Json& object);

// The text a JSON value reads as: a string as it is, null as empty, anything else as its JSON.
QString storyValueText(const Json& value);

// Two-space indent, no line feed at the end.
QByteArray prettyStoryJson(const Json& value);

} // namespace tessaly::stories

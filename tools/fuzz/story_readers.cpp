// The centre's story files: the files a user picks to import (story text, spelling list,
// question file), and the JSON record kept beside them, in the cloud copy and in the history.
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/stories/centre_story_json.h"
#include "app/features/stories/story_formats.h"
#include "tools/fuzz/fuzz_checks.h"
#include "tools/fuzz/fuzz_readers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace tessaly::fuzz {
namespace story_checks {

using namespace tessaly::stories;

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

// Questions with options are written as a question file that must read back as they are.
std::string questionsReadBack(const QList<CentreStoryQuestion>& questions) {
    QString written;
    try {
        written = BgpWriter::build(questions);
    } catch (const TessalyException&) {
        return {};
    }
    // The writer numbers the questions itself: the number a prompt begins with may change.
    static const QRegularExpression number(QStringLiteral("^\\d+[.)]\\s*"));
    const auto unnumbered = [](QList<CentreStoryQuestion> list) {
        for (CentreStoryQuestion& q : list)
            q.prompt.remove(number);
        return list;
    };
    const QList<CentreStoryQuestion> back = BgpParser::parseToCentreQuestions(written);
    if (unnumbered(back) != unnumbered(questions))
        return "a question file does not read back as written: " + written.left(2000).toStdString();
    return {};
}

std::string picked(const QByteArray& input) {
    const QList<QList<std::pair<QString, QByteArray>>> picks = {
        {{QStringLiteral("The_Big_Day.txt"), input}},
        {{QStringLiteral("words.SPL"), input}},
        {{QStringLiteral("questions.bgp"), input}},
        {{QStringLiteral("a.txt"), input},
         {QStringLiteral("a.spl"), input},
         {QStringLiteral("a.bgp"), input}},
    };
    for (const auto& files : picks) {
        StoryFileImport read;
        try {
            read = StoryFileImport::parse(files);
        } catch (const TessalyException&) {
            continue;
        }
        if (input.size() > StoryFileImport::kMaxFileBytes)
            return "a story file over 1 MB was taken";
        if (read.storyText && (read.storyText->isEmpty() || read.storyText->contains(QChar(0))))
            return "an empty or unreadable story text was taken";
        if (read.spellingWords) {
            for (const QString& word : *read.spellingWords) {
                if (word.trimmed() != word || word.isEmpty())
                    return "a spelling list kept a blank or untrimmed word";
            }
        }
        if (read.questions) {
            for (const CentreStoryQuestion& q : *read.questions) {
                if (q.options.size() < 2 || q.correctIndex < 0 ||
                    q.correctIndex >= q.options.size())
                    return "a question without two options or a valid answer was taken";
            }
            if (std::string fault = questionsReadBack(*read.questions); !fault.empty())
                return fault;
        }
    }
    // The editor reads any question text it is given, leaving out what it cannot read.
    const QString text = QString::fromUtf8(input);
    const QList<CentreStoryQuestion> loose = BgpParser::parseToCentreQuestions(text);
    if (BgpParser::parseToCentreQuestions(text) != loose)
        return "a question file read twice reads differently";
    return {};
}

std::string record(const Json& object) {
    if (!object.is_object())
        return {};
    const CentreStoryMeta meta = metaFromJson(object, kNow);
    const QList<CentreStoryQuestion> questions = questionsFromPayload(object);
    // The record as the files and the history keep it, pretty-printed.
    const Json written = metaToJson(meta, questions);
    const auto reread = json::parse(prettyStoryJson(written));
    if (!reread || *reread != written)
        return "a story record does not read back from its file";
    if (!(metaFromJson(*reread, kNow) == meta))
        return "a story record does not read back as written: " + shown(written);
    if (questionsFromPayload(*reread) != questions)
        return "a story record's questions do not read back as written";
    for (const QString& word : spellingWordsFromPayload(object)) {
        if (word.isEmpty() || word.trimmed() != word)
            return "a story record kept a blank or untrimmed spelling word";
    }
    for (const Json& value : object)
        storyValueText(value);
    // A history entry holds the record under "meta".
    const Json& kept = json::member(object, "meta");
    if (kept.is_object() &&
        !(metaFromJson(metaToJson(metaFromJson(kept, kNow)), kNow) == metaFromJson(kept, kNow)))
        return "a history entry's record does not read back as written";
    return {};
}

} // namespace story_checks

std::string centreStories(const QByteArray& input) {
    if (std::string fault = story_checks::picked(input); !fault.empty())
        return fault;
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    return story_checks::record(*parsed);
}

} // namespace tessaly::fuzz

/*
 * Converts centre story records to and from JSON and fixes how their times are written. The
 * readers fetch members through textAt() and timeAt(), which let odd types pass as text and leave
 * the default to the caller. The writers produce the member names that the readers look for, so a
 * record can go to a file or the cloud and come back.
 */
#include "app/features/stories/centre_story_json.h"

#include <QTimeZone>

namespace tessaly::stories {

// An invalid time gives an empty text. 14:00 at offset +02:00 is written as 12:00:00.000Z, while a
// local 14:00 stays 14:00:00.000 without a mark, so it means the clock of whichever device reads
// it.
QString storyTimeText(const QDateTime& time) {
    if (!time.isValid())
        return {};
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QDateTime parseStoryTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The form with milliseconds is tried first, then the plain ISO form.
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(t, Qt::ISODate);
    if (!parsed.isValid())
        return {};
    // A time with a zone is kept in UTC; one without is the local clock's.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    return parsed;
}

// The number 7 reads as "7" and true as "true", so a record with loosely typed members still
// loads.
QString storyValueText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (value.is_null())
        return {};
    return QString::fromUtf8(json::dump(value));
}

namespace {

// Nothing is returned when no member is found, which lets callers keep a default with value_or().
std::optional<QString> textAt(const Json& object, json::Keys keys) {
    if (const Json* v = json::find(object, keys))
        return storyValueText(*v);
    return std::nullopt;
}

// An absent and an unparsable time both become `now`, so the result is valid as long as `now` is.
QDateTime timeAt(const Json& object, const char* key, const QDateTime& now) {
    const std::optional<QString> text = textAt(object, {key});
    const QDateTime parsed = text ? parseStoryTime(*text) : QDateTime();
    return parsed.isValid() ? parsed : now;
}

Json stringArray(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(json::toStd(s));
    return out;
}

} // namespace

CentreStoryQuestion questionFromJson(const Json& object) {
    CentreStoryQuestion q;
    if (const Json& options = json::member(object, "options"); options.is_array())
        for (const Json& option : options)
            q.options.append(storyValueText(option));
    q.prompt = textAt(object, {"prompt"}).value_or(QString());
    const Json& index = json::member(object, "correct_index");
    // A whole number that does not fit an int becomes 0. The index is not compared with the number
    // of options here.
    if (index.is_number_integer()) {
        q.correctIndex = json::asWhole<int>(index).value_or(0);
    } else {
        // The text "2" gives 2; null, "two" and 2.5 all give 0.
        bool ok = false;
        const int parsed = storyValueText(index.is_null() ? Json("0") : index).toInt(&ok, 10);
        q.correctIndex = ok ? parsed : 0;
    }
    q.explanation = textAt(object, {"explanation"});
    return q;
}

Json questionToJson(const CentreStoryQuestion& question) {
    Json out = Json::object();
    out["prompt"] = json::toStd(question.prompt);
    out["options"] = stringArray(question.options);
    out["correct_index"] = question.correctIndex;
    if (question.explanation)
        out["explanation"] = json::toStd(*question.explanation);
    return out;
}

CentreStoryMeta metaFromJson(const Json& object, const QDateTime& now) {
    CentreStoryMeta meta;
    meta.slug = textAt(object, {"slug", "story_code"}).value_or(QString());
    meta.name = textAt(object, {"name", "story_name"}).value_or(QString());
    // The fallback is the record's own initial value, so the default language is set in one place,
    // the struct. Level and review status work the same way.
    meta.language = textAt(object, {"language"}).value_or(meta.language);
    meta.level = textAt(object, {"level"}).value_or(meta.level);
    meta.grade = textAt(object, {"grade"}).value_or(QString());
    meta.createdAt = timeAt(object, "created_at", now);
    meta.updatedAt = timeAt(object, "updated_at", now);
    if (const Json& words = json::member(object, "spelling_words"); words.is_array()) {
        for (const Json& word : words) {
            // Blank words are dropped, but the others keep their surrounding spaces, unlike in
            // spellingWordsFromPayload().
            const QString w = storyValueText(word);
            if (!w.trimmed().isEmpty())
                meta.spellingWords.append(w);
        }
    }
    meta.sourceStorySlug = textAt(object, {"source_story_slug"});
    // True only for the boolean true or the text "true" in any letter case; the number 1 reads as
    // false.
    const Json& override = json::member(object, "is_built_in_override");
    meta.isBuiltInOverride = override.is_boolean()
                                 ? override.get<bool>()
                                 : (override.is_string() &&
                                    json::toQString(override).toLower() == QLatin1String("true"));
    meta.changeSummary = textAt(object, {"change_summary"}).value_or(QString());
    meta.changeDetails = textAt(object, {"change_details"}).value_or(QString());
    meta.lastEditedBy = textAt(object, {"last_edited_by"}).value_or(QString());
    meta.lastEditedByName = textAt(object, {"last_edited_by_name"}).value_or(QString());
    meta.lastEditedByRole = textAt(object, {"last_edited_by_role"}).value_or(QString());
    meta.reviewStatus = textAt(object, {"review_status"}).value_or(meta.reviewStatus);
    return meta;
}

// Slug and name are each written under two keys, and metaFromJson() accepts either one.
Json metaToJson(const CentreStoryMeta& meta,
                const std::optional<QList<CentreStoryQuestion>>& questions) {
    Json out = Json::object();
    out["slug"] = json::toStd(meta.slug);
    out["story_code"] = json::toStd(meta.slug);
    out["name"] = json::toStd(meta.name);
    out["story_name"] = json::toStd(meta.name);
    out["language"] = json::toStd(meta.language);
    out["level"] = json::toStd(meta.level);
    out["grade"] = json::toStd(meta.grade);
    out["created_at"] = json::toStd(storyTimeText(meta.createdAt));
    out["updated_at"] = json::toStd(storyTimeText(meta.updatedAt));
    out["spelling_words"] = stringArray(meta.spellingWords);
    // A blank source is left out, so it reads back as no source instead of an empty one.
    if (meta.sourceStorySlug && !meta.sourceStorySlug->trimmed().isEmpty())
        out["source_story_slug"] = json::toStd(*meta.sourceStorySlug);
    out["is_built_in_override"] = meta.isBuiltInOverride;
    out["change_summary"] = json::toStd(meta.changeSummary);
    out["change_details"] = json::toStd(meta.changeDetails);
    out["last_edited_by"] = json::toStd(meta.lastEditedBy);
    out["last_edited_by_name"] = json::toStd(meta.lastEditedByName);
    out["last_edited_by_role"] = json::toStd(meta.lastEditedByRole);
    out["review_status"] = json::toStd(meta.reviewStatus);
    // An empty list still writes "questions" as an empty array; only an absent list leaves the
    // member out.
    if (questions) {
        Json list = Json::array();
        for (const CentreStoryQuestion& q : *questions)
            list.push_back(questionToJson(q));
        out["questions"] = std::move(list);
    }
    return out;
}

QList<CentreStoryQuestion> questionsFromPayload(const Json& object) {
    QList<CentreStoryQuestion> out;
    if (const Json& list = json::member(object, "questions"); list.is_array())
        for (const Json& q : list)
            if (q.is_object())
                out.append(questionFromJson(q));
    return out;
}

QStringList spellingWordsFromPayload(const Json& object) {
    QStringList out;
    if (const Json& list = json::member(object, "spelling_words"); list.is_array()) {
        for (const Json& w : list) {
            // Trimming comes before the test, so a word made of spaces is dropped.
            const QString word = storyValueText(w).trimmed();
            if (!word.isEmpty())
                out.append(word);
        }
    }
    return out;
}

QByteArray prettyStoryJson(const Json& value) {
    return QByteArray::fromStdString(value.dump(2));
}

} // namespace tessaly::stories

/*
 * Builds what a finished lesson leaves behind: a status list by section, report rows for the
 * database and a JSON payload, all from one set of inputs. Section scores become JSON first, the
 * status list is derived from them, the history metadata from that list, and the payload gathers
 * everything last. Section types are plain strings, so most lookups trim and lower-case them
 * before comparing. The remaining functions are independent helpers for labels, achievement names
 * and story lists.
 */
#include "app/features/play/hub/lesson_results.h"

#include "app/core/utf8_text.h"
#include "app/db_helper/student_rows.h"
#include "app/features/report_cards/lesson_history_metadata.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tessaly::play {

namespace {

Json speedJson(const std::optional<qint64>& speed) {
    return speed ? Json(*speed) : Json(nullptr);
}

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(json::toStd(*text)) : Json(nullptr);
}

// A count that is absent or can't be read as an integer becomes 0.
qint64 intOf(const Json& map, const char* key) {
    return json::readInt(map, {key}).value_or(0);
}

// Ties a section's display data to its lesson step. The index is used twice: it is looked up among
// the required indices and it is the position in the list of done flags.
struct StatusRow {
    const char* key;
    const char* title;
    int index;
    const char* scoreTypes[2]; // null where there is none
};

// Table order is output order, whatever the order of the required indices. Reading and
// comprehension share index 4, so requiring 4 yields two entries. Changing an index changes which
// done flag a section reads.
const StatusRow kStatusRows[] = {
    {"eye_kinetics", "Eye Kinetics", 0, {nullptr, nullptr}},
    {"perceptual_reading",
     "Perceptual Reading",
     1,
     {"perceptual_reading", "perceptual_reading_lpm"}},
    {"perceptual_spelling", "Perceptual Spelling", 5, {"perceptual_spelling", nullptr}},
    {"write_words", "Write Words", 3, {nullptr, nullptr}},
    {"spelling", "Spelling", 2, {"spelling", nullptr}},
    {"reading", "Reading", 4, {"reading", "reading_test"}},
    {"comprehension", "Comprehension", 4, {"comprehension", "comp"}},
    {"sight_words", "K.I.T.O.s (Sight Words)", 7, {"perceptual_spelling_adv", nullptr}},
    {"ticket", "Ticket", 8, {"ticket", nullptr}},
    {"practice_spelling", "Practice Spelling", 6, {nullptr, nullptr}},
};

// The first listed type that has a score wins: "perceptual_reading_lpm" is consulted only when
// "perceptual_reading" has none. Null slots are skipped.
std::optional<Json> scoreFor(const QHash<QString, Json>& byType, const char* const (&types)[2]) {
    for (const char* type : types) {
        if (!type)
            continue;
        auto it = byType.constFind(s(type));
        if (it != byType.cend())
            return it.value();
    }
    return std::nullopt;
}

Json sectionStatus(bool completed, const char* key, const char* title,
                   const std::optional<Json>& score) {
    Json entry = Json::object();
    entry["key"] = key;
    entry["title"] = title;
    entry["completed"] = completed;
    entry["status"] = completed ? "completed" : "not_completed";
    if (score) {
        // Copies the score's fields into the entry itself, so a section with 8 of 10 right gets
        // totalQuestions 10 and correctAnswers 8 beside its status. They are copied last, so a
        // score field named like one set above would replace it.
        for (auto it = score->begin(); it != score->end(); ++it)
            entry[it.key()] = it.value();
    }
    return entry;
}

// A done list shorter than the table counts the steps beyond its end as not done.
bool doneAt(const QList<bool>& done, int index) {
    return index < done.size() && done.at(index);
}

// Trims, and gives an empty string for a missing or blank value, so callers must still test for
// empty.
QString nonEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

} // namespace

// Pulls stray values to the nearest end: -3 becomes 0 and 104.2 becomes 100.
double clampPercent(double value) {
    return std::clamp(value, 0.0, 100.0);
}

Json sectionScoreMap(const db::LessonSectionScore& score) {
    Json map = Json::object();
    map["type"] = json::toStd(score.type);
    map["totalQuestions"] = score.totalQuestions;
    map["correctAnswers"] = score.correctAnswers;
    map["accuracyPercent"] = score.accuracyPercent;
    return map;
}

QHash<QString, Json> scoreMapByType(const Json& sectionScores) {
    QHash<QString, Json> out;
    if (!sectionScores.is_array())
        return out;
    for (const Json& score : sectionScores) {
        const QString key =
            json::readString(score, {"type"}).value_or(QString()).trimmed().toLower();
        // With two scores of the same type the later one replaces the earlier. Keys are trimmed
        // and lower-cased to match the score types in the status table.
        out.insert(key, score);
    }
    return out;
}

Json sectionStatusList(const QList<int>& requiredIndices, const QList<bool>& done,
                       const Json& sectionScores) {
    const QHash<QString, Json> byType = scoreMapByType(sectionScores);
    Json list = Json::array();
    for (const StatusRow& row : kStatusRows) {
        // Sections that weren't required are left out altogether, rather than listed as not
        // completed.
        if (!requiredIndices.contains(row.index))
            continue;
        const std::optional<Json> score = scoreFor(byType, row.scoreTypes);
        // Comprehension has no section of its own: its scores say whether it was done.
        const bool completed = QString::fromLatin1(row.key) == s("comprehension")
                                   ? score.has_value()
                                   : doneAt(done, row.index);
        list.push_back(sectionStatus(completed, row.key, row.title, score));
    }
    return list;
}

// Picks the story or file a section was based on, by substring, so "perceptual_reading_lpm" is
// treated like "perceptual_reading".
QString storyForType(const QString& type, const LessonResultInputs& in) {
    const QString lower = type.toLower();
    if (lower.contains(s("perceptual_reading"))) {
        const QString story = nonEmpty(in.perceptReadingStory);
        return story.isEmpty() ? in.story : story;
    }
    // Must be tested before the plain spelling case, whose text is contained in this one. Without
    // its own file the advanced section takes the plain section's file, and the result is empty if
    // that is blank too; it doesn't fall back to the lesson's story.
    if (lower.contains(s("perceptual_spelling_adv"))) {
        const QString adv = nonEmpty(in.perceptSpellingAdvFile);
        if (!adv.isEmpty())
            return adv;
        return nonEmpty(in.perceptSpellingFile);
    }
    if (lower.contains(s("perceptual_spelling"))) {
        const QString file = nonEmpty(in.perceptSpellingFile);
        return file.isEmpty() ? in.story : file;
    }
    return in.story;
}

// Returns one "lesson_done" row for the whole lesson, followed by one row per section score in
// input order. With no scores the summary row stands alone.
QList<db::ResultRow> buildReportRows(const LessonResultInputs& in) {
    QList<db::ResultRow> rows;
    const auto common = [&in](const QString& type, const QString& dateTaken, double score) {
        db::ResultRow row;
        row.type = type;
        row.storyLabel = in.storyLabel;
        row.dateTaken = dateTaken;
        row.sessionId = in.sessionId;
        // Report rows hold a clamped score, while the payload's lessonAccuracyPercent and the
        // section score maps carry their values as given.
        row.score = clampPercent(score);
        row.level = in.level;
        row.language = in.language;
        return row;
    };
    db::ResultRow done = common(s("lesson_done"), in.completedAt, in.lessonAccuracy);
    done.story = in.story;
    // The summary row carries no question counts; those are on the section rows.
    done.totalQuestions = 0;
    done.correctAnswers = 0;
    done.readingWpm = in.readingWpm;
    done.wpm = in.readingWpm;
    done.lpm = in.perceptReadingWpm;
    rows.append(done);
    for (const db::LessonSectionScore& score : in.scores) {
        const QString type = score.type;
        const QString lower = type.trimmed().toLower();
        QString dateTaken = in.completedAt;
        // A section keeps the date under which it was already stored. The first row of the same
        // type decides: if its date is blank, the search still ends and the completion time
        // stands.
        for (const db::ResultRow& stored : in.sessionRows) {
            if (stored.typeKey() == lower) {
                const QString taken = stored.dateTaken.valueOr(QString());
                if (!taken.trimmed().isEmpty())
                    dateTaken = taken;
                break;
            }
        }
        db::ResultRow row = common(type, dateTaken, score.accuracyPercent);
        row.story = storyForType(type, in);
        row.totalQuestions = score.totalQuestions;
        row.correctAnswers = score.correctAnswers;
        // Writes one duration under several key names, so that a lookup by any of them finds the
        // same number.
        const auto timing = [&row](std::initializer_list<const char*> keys, qint64 ms) {
            for (const char* key : keys)
                row.extra.insert(QString::fromLatin1(key), ms);
        };
        if (lower == s("reading") || lower == s("reading_test")) {
            row.readingWpm = in.readingWpm;
            row.wpm = in.readingWpm;
        } else if (lower == s("perceptual_reading") || lower == s("perceptual_reading_lpm")) {
            row.readingWpm = in.perceptReadingWpm;
            row.wpm = in.perceptReadingWpm;
            row.lpm = in.perceptReadingWpm;
        } else if (lower == s("spelling")) {
            timing({"spelling_ms", "ms"}, in.spellingMs);
        } else if (lower == s("perceptual_spelling")) {
            timing({"percept_spelling_ms", "spellingMs", "ms"}, in.perceptSpellingMs);
        } else if (lower == s("perceptual_spelling_adv")) {
            timing({"percept_spelling_ms", "spellingMs", "ms"}, in.perceptSpellingAdvMs);
        }
        rows.append(row);
    }
    return rows;
}

// Compares the type exactly, case included, and takes the first match. The 0 for a missing type
// can't be told apart from a real score of 0.
double actualAccuracy(const QList<db::LessonSectionScore>& scores, const QString& type) {
    for (const db::LessonSectionScore& score : scores) {
        if (score.type == type)
            return score.accuracyPercent;
    }
    return 0;
}

// The order of the steps matters: the status list needs the section scores, the metadata needs the
// status list, and the payload reads both the metadata and the finished rows.
LessonResults buildLessonResults(const LessonResultInputs& in) {
    LessonResults out;
    for (const db::LessonSectionScore& score : in.scores)
        out.sectionScores.push_back(sectionScoreMap(score));
    out.sectionStatus = sectionStatusList(in.requiredIndices, in.done, out.sectionScores);

    qint64 correct = 0;
    qint64 total = 0;
    for (const Json& score : out.sectionScores) {
        const qint64 questions = intOf(score, "totalQuestions");
        // A section without questions adds to neither sum. Scores of 8 of 10 and 3 of 5, plus one
        // with no questions, give 11 of 15.
        if (questions <= 0)
            continue;
        total += questions;
        correct += intOf(score, "correctAnswers");
    }

    out.metadata = report_cards::lessonHistoryMetadata(
        in.homeLesson, in.allComplete, in.now, in.sessionRows, out.sectionStatus, in.classLesson);
    if (in.buildReportRows) {
        // Each row is a copy that receives the lesson's history fields before it is kept, so all
        // rows agree with the metadata.
        for (db::ResultRow row : buildReportRows(in)) {
            report_cards::applyLessonHistory(row, out.metadata);
            out.reportRows.append(row);
        }
    }

    Json& p = out.payload;
    const db::ResultRow& history = out.metadata;
    p["lesson_context"] = json::toStd(history.lessonContext.valueOr(QString()));
    p["lesson_completed_at"] = json::toStd(history.lessonCompletedAt.valueOr(QString()));
    p["lesson_status"] = json::toStd(history.lessonStatus.valueOr(QString()));
    p["lesson_sections_json"] = json::toStd(history.lessonSectionsJson.valueOr(QString()));
    // Set to true even when some steps were left undone; allStepsDone tells the two cases apart.
    p["completed"] = true;
    p["allStepsDone"] = in.allComplete;
    p["completedAt"] = json::toStd(in.completedAt);
    p["sessionId"] = json::toStd(in.sessionId);
    p["studentSlug"] = json::toStd(in.slug);
    p["studentName"] = json::toStd(in.studentName);
    p["story"] = json::toStd(in.story);
    p["storyLabel"] = json::toStd(in.storyLabel);
    p["language"] = json::toStd(in.language);
    p["level"] = json::toStd(in.level);
    // An unmeasured speed is written as null, so the key is present either way.
    p["readingWpm"] = speedJson(in.readingWpm);
    p["perceptReadingWpm"] = speedJson(in.perceptReadingWpm);
    p["spellingMs"] = in.spellingMs;
    p["perceptSpellingMs"] = in.perceptSpellingMs;
    p["perceptSpellingAdvMs"] = in.perceptSpellingAdvMs;
    p["perceptReadingFile"] = textOrNull(in.perceptReadingStory);
    p["perceptSpellingFile"] = textOrNull(in.perceptSpellingFile);
    p["perceptSpellingAdvFile"] = textOrNull(in.perceptSpellingAdvFile);
    p["ticketGroup"] = json::toStd(in.ticketGroup);
    p["ticketMode"] = json::toStd(in.ticketType);
    // 8 is the ticket's index in the status table, so the two must change together.
    p["ticketSelected"] = in.requiredIndices.contains(8);
    Json sections = Json::array();
    for (const QString& id : in.lessonSections)
        sections.push_back(json::toStd(id));
    p["lessonSections"] = sections;
    p["lessonAccuracyPercent"] = in.lessonAccuracy;
    // Rounded to the nearest whole number, halves away from zero: 86.5 gives 87. The exact value
    // stays in lessonAccuracyPercent.
    p["score"] = std::llround(in.lessonAccuracy);
    p["correctAnswers"] = correct;
    p["totalQuestions"] = total;
    // Unlike the speeds, this key is left out when there is no earlier lesson, so readers must
    // test for its presence.
    if (in.previousAccuracy)
        p["previousLessonAccuracyPercent"] = *in.previousAccuracy;
    p["xpAwarded"] = in.xpEarned;
    p["rudovIzuzoveDaded"] = in.settledRazurUnits;
    p["pendingSectionRewards"] = in.pendingSections;
    p["sectionScores"] = out.sectionScores;
    p["sectionStatusSummary"] = out.sectionStatus;
    Json review = Json::object();
    for (auto it = in.sectionReviewDetails.cbegin(); it != in.sectionReviewDetails.cend(); ++it)
        review[json::toStd(it.key())] = db::jsonFromVariant(it.value());
    p["sectionReviewDetails"] = review;
    // Stays an empty array when report rows weren't asked for.
    Json rows = Json::array();
    for (const db::ResultRow& row : out.reportRows)
        rows.push_back(row.toJson());
    p["reportRows"] = rows;
    return out;
}

Json homeResult(const Json& payload, const HomeResultContext& context) {
    // Works on a copy of the payload; anything but an object is replaced by an empty one, since
    // the keyed writes below need an object.
    Json result = payload.is_object() ? payload : Json::object();
    result["target"] = "home";
    result["durationSeconds"] = context.durationSeconds;
    result["source"] = "play_screen";
    // A blank day, slot or franchise writes nothing, so a value the payload already had under that
    // key survives.
    if (!context.day.trimmed().isEmpty())
        result["day"] = json::toStd(context.day.trimmed());
    if (!context.slot.trimmed().isEmpty())
        result["slot"] = json::toStd(context.slot.trimmed());
    if (!context.franchiseSlug.trimmed().isEmpty())
        result["franchiseSlug"] = json::toStd(context.franchiseSlug.trimmed());
    return result;
}

QString lessonSectionLabel(const QString& type) {
    const QString key = type.trimmed().toLower();
    if (key == s("comprehension"))
        return s("Comprehension");
    if (key == s("spelling"))
        return s("Spelling");
    if (key == s("ticket"))
        return s("Ticket");
    if (key == s("perceptual_spelling"))
        return s("Perceptual Spelling");
    if (key == s("perceptual_spelling_adv"))
        return s("Perceptual Spelling Adv");
    QStringList words;
    // Any other type is split at underscores and spaces, and only first letters are raised:
    // "sight_words" becomes "Sight Words", and "word_LIST" becomes "Word LIST". Doubled separators
    // leave no empty words. The copy is needed because replace() changes the string in place.
    for (const QString& word : QString(type)
                                   .replace(QLatin1Char('_'), QLatin1Char(' '))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words.append(word.left(1).toUpper() + word.mid(1));
    return words.join(QLatin1Char(' '));
}

QString formatImprovementLabel(std::optional<double> previous, double accuracy) {
    if (!previous)
        return s("new baseline");
    // Both values are clamped before subtracting, and the difference is rounded once. From 80 to
    // 92.4 gives "+12%"; from 80 to 80.4 rounds to 0 and reads "no gain", as does any drop.
    const qint64 gain = std::llround(clampPercent(accuracy) - clampPercent(*previous));
    if (gain > 0)
        return s("+") + QString::number(gain) + s("%");
    return s("no gain");
}

QString achievementName(const QString& code) {
    static const QHash<QString, QString> names{
        {s("FIRST_LESSON"), s("First Lesson")},
        {s("STREAK_3"), s("3-Day Streak")},
        {s("STREAK_7"), s("7-Day Streak")},
        {s("STREAK_14"), s("14-Day Streak")},
        {s("XP_1000"), s("1,000 XP")},
        {s("PERFECT_COMP"), s("Perfect Comprehension")},
        {s("PERFECT_SPELLING"), s("Perfect Spelling")},
        {s("LEVEL_UP"), s("Level Up")},
    };
    // An unknown code is returned unchanged, so a new achievement shows its raw code until it is
    // added here.
    return names.value(code, code);
}

QStringList assetStorySlugs(const QStringList& assetKeys, const QString& language, int level) {
    const QString area = language.toLower().contains(s("afr")) ? s("VLAK") : s("LEVEL");
    // The closing slash keeps level 1 from matching the folder of level 12. For level 3,
    // "assets/LEVEL3/fox.spl" gives "FOX".
    const QString prefix = s("assets/") + area + QString::number(level) + QLatin1Char('/');
    QStringList slugs;
    QSet<QString> seen;
    for (const QString& key : assetKeys) {
        // The folder must match in case, while the extension may be in either. The chop below
        // relies on this test, as it removes exactly the four characters of ".spl".
        if (!key.startsWith(prefix) || !key.toLower().endsWith(s(".spl")))
            continue;
        QString name = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
        name.chop(4);
        const QString slug = name.toUpper();
        // Files in different subfolders, or differing only in case, can give the same slug; one is
        // kept.
        if (slug.isEmpty() || seen.contains(slug))
            continue;
        seen.insert(slug);
        slugs.append(slug);
    }
    std::sort(slugs.begin(), slugs.end());
    return slugs;
}

// Keeps the given order, centre stories first, and compares without regard to case. The first
// spelling wins: "Fox" from the centre with "FOX" and "OWL" from the assets gives "Fox", "OWL".
QStringList mergeStorySlugs(const QStringList& centre, const QStringList& assets) {
    QStringList out;
    QSet<QString> seen;
    for (const QStringList* part : {&centre, &assets}) {
        for (const QString& slug : *part) {
            const QString key = slug.toUpper();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.append(slug);
        }
    }
    return out;
}

} // namespace tessaly::play

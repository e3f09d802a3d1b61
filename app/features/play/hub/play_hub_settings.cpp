/*
 * Turns loosely typed learner columns, selected files and launch overrides into one
 * PlayHubSettings value, in passes that write over the same struct. The online or offline pass
 * fills language, story, speeds and files from the learner row, applySelectedFiles fills gaps,
 * applyLessonOverrides writes on top and puts some values back into the learner, and
 * applyNarrationSettings settles the narration fields. Values go through small converters that
 * give a fallback or nothing when they can't be read. Order matters: later defaults derive from
 * earlier fields, and assignmentId must be set before the overrides for their home lesson branch
 * to run.
 */
#include "app/features/play/hub/play_hub_settings.h"

#include "app/core/json_numbers.h"
#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/student_rows.h"
#include "app/utils/lesson_sections.h"
#include "app/utils/reading_timing.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace tessaly::play {

namespace {

// Tests the stored type and not whether a conversion would work, so a number isn't text here even
// though it could be printed.
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// Maps and lists have no text form here.
QString textOf(const QVariant& v) {
    // Unset values end here as well, so callers can treat an empty result as "no value". Anything
    // else goes through toString, the number 3 becoming "3".
    if (!isSet(v) || v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantList)
        return {};
    return v.toString();
}

// The result is optional, so each caller decides what a number that can't be converted means:
// parseIntWithFallback takes its fallback, overrideInteger passes the empty result on.
std::optional<qint64> rounded(double value) {
    return json::roundedWhole<qint64>(value);
}

// The override step's integers: an integer unchanged, a real number or non-empty text rounded.
std::optional<qint64> overrideInteger(const QVariant& v) {
    // Integers return before any step through double, which can't hold every whole number above
    // 2^53 exactly.
    if (isIntegerValue(v))
        return v.toLongLong();
    if (isRealValue(v))
        return rounded(v.toDouble());
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        // Text is parsed as a real number, so "250.6" is accepted and rounded to 251. Text such as
        // "fast" leaves ok false and gives nothing, and the setting being overridden then keeps
        // its value.
        const double d = t.toDouble(&ok);
        return ok ? rounded(d) : std::nullopt;
    }
    return std::nullopt;
}

// The first key present in the map; text counts only when non-empty.
std::optional<QVariant> firstPresent(const QVariantMap& map,
                                     std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QVariant v = map.value(s(key));
        if (!isSet(v))
            continue;
        // Text of spaces only counts as missing, so the search goes on to the next key: with a
        // blank readingMethod and a mode of "line", mode is returned.
        if (isText(v) && v.toString().trimmed().isEmpty())
            continue;
        return v;
    }
    return std::nullopt;
}

// The first key present in the map, whatever its value.
QVariant firstGiven(const QVariantMap& map, std::initializer_list<const char*> keys) {
    // Blank text ends this search where firstPresent would go on, so a blank first column hides
    // the later ones and the caller's own fallback applies.
    for (const char* key : keys) {
        const QVariant v = map.value(s(key));
        if (isSet(v))
            return v;
    }
    return {};
}

// Only the first present key is tried. When it holds a map or a list, textOf gives empty text and
// the result is none, with no look at the later keys.
std::optional<QString> firstText(const QVariantMap& map, std::initializer_list<const char*> keys) {
    if (auto v = firstPresent(map, keys)) {
        const QString t = textOf(*v).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return std::nullopt;
}

// There are just two results: " Picture" and "pics" give pictures, while other text, empty text
// included, gives words.
QString ticketTypeOf(const QString& text) {
    return text.trimmed().toLower().startsWith(s("pic")) ? s("pictures") : s("words");
}

// Last step of both the online and the offline pass. Unset columns keep the group, speed and type
// already in st, but the selected flag is written each time and becomes false when its column is
// missing.
void resolveTickets(PlayHubSettings& st, const QVariantMap& row) {
    const QVariant group = row.value(s("online_ticket_group"));
    if (isSet(group))
        st.ticketGroup = textOf(group);
    // The current speed is the fallback, so a column without a readable number leaves the struct's
    // initial 2000 in place.
    st.ticketSpeedMs = parseIntWithFallback(row.value(s("online_ticket_speed")), st.ticketSpeedMs);
    const QVariant type = row.value(s("online_ticket_type"));
    // Even a kept type goes through ticketTypeOf, so the field ends as pictures or words whatever
    // it held before.
    st.ticketType = ticketTypeOf(isSet(type) ? textOf(type) : st.ticketType);
    st.ticketSelected = playTruthy(row.value(s("online_ticket_selected")));
}

void logResolved(const PlayHubSettings& st, const char* kind) {
    // All texts go into a single arg call, which replaces the markers in one pass; a "%2" inside a
    // story label is therefore not taken for a marker.
    debugLog(s("ZaveDovudu %1 settings: language=%2 level=%3 story=%4 label=%5")
                 .arg(s(kind), st.language, st.level, st.story.value_or(QString()),
                      st.storyLabel.value_or(QString())));
}

} // namespace

// The isDoAtHome flag has no part in this. A lesson flagged that way but without an assignment id
// skips the home lesson branches of applyLessonOverrides.
bool PlayHubSettings::isHomeLesson() const {
    return assignmentId && !assignmentId->trimmed().isEmpty();
}

QString PlayHubSettings::displayStory() const {
    if (storyLabel && !storyLabel->isEmpty())
        return *storyLabel;
    if (story && !story->isEmpty())
        return *story;
    return s("Not set");
}

bool playTruthy(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isIntegerValue(value))
        return value.toLongLong() != 0;
    if (isRealValue(value))
        return value.toDouble() != 0;
    if (isText(value)) {
        // Text has to match one of three words, so the text "2" is false although the number 2 is
        // true.
        const QString t = value.toString().trimmed().toLower();
        return t == s("1") || t == s("true") || t == s("yes");
    }
    return false;
}

qint64 parseIntWithFallback(const QVariant& value, qint64 fallback) {
    if (isIntegerValue(value))
        return value.toLongLong();
    if (isRealValue(value))
        return rounded(value.toDouble()).value_or(fallback);
    if (!isText(value))
        return fallback;
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    // The whole-number parse comes first so that long digit strings keep their exact value. Text
    // such as "499.6" fails it, is read as a real number and rounds to 500; "abc" fails both and
    // gives the fallback.
    const qint64 whole = t.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = t.toDouble(&ok);
    return ok ? rounded(real).value_or(fallback) : fallback;
}

// Candidates are listed in order of preference. The winner is returned trimmed, and maps and lists
// are passed over because textOf gives them no text.
std::optional<QString> firstNonEmptyString(const QVariantList& values) {
    for (const QVariant& v : values) {
        const QString t = textOf(v).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return std::nullopt;
}

QString stringOrFallback(const QVariantList& values, const QString& fallback) {
    return firstNonEmptyString(values).value_or(fallback);
}

std::optional<QString> normalizeReadingModeOrNull(const QVariant& value) {
    const QString t = textOf(value).trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    // The text is already in lower case, so one spelling of each name is enough. The word test
    // runs first, so "line, word for word" gives word and not line.
    if (t.startsWith(s("word")) || t == s("wfw") || t.contains(s("word_for_word")) ||
        t.contains(s("word-for-word")) || t.contains(s("word for word")))
        return s("word");
    if (t.startsWith(s("line")))
        return s("line");
    if (t.startsWith(s("full")) || t.startsWith(s("page")) || t == s("fp"))
        return s("full");
    // An unknown name gives nothing rather than a default. That lets applyLessonOverrides leave
    // the current mode alone, while normalizeReadingMode puts in its fallback.
    return std::nullopt;
}

// An empty fallback is a valid argument: the offline pass uses it to tell an unreadable mode from
// a real one.
QString normalizeReadingMode(const QVariant& value, const QString& fallback) {
    return normalizeReadingModeOrNull(value).value_or(fallback);
}

QString normalizePerceptReadingStory(const QVariant& value) {
    // Case and outer spaces don't matter, so " ml52 " gives ML52; a name outside the three gives
    // ML51.
    const QString t = textOf(value).trimmed().toUpper();
    if (t == s("ML51") || t == s("ML52") || t == s("ML53"))
        return t;
    return s("ML51");
}

// An empty name passes this test, so a caller that needs a name has to check for that separately.
bool isSafeLessonAssetName(const QString& name) {
    return !name.contains(s("..")) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

std::optional<QString> lessonFileInside(const QString& path, const QString& root) {
    if (path.trimmed().isEmpty() || root.isEmpty())
        return std::nullopt;
    // canonicalFilePath resolves links and gives empty text for a path that doesn't exist.
    // Comparing the resolved forms means that a link placed inside the root but leading elsewhere
    // fails the prefix test.
    const QString base = QFileInfo(root).canonicalFilePath();
    const QString file = QFileInfo(path.trimmed()).canonicalFilePath();
    if (base.isEmpty() || file.isEmpty() || !QFileInfo(file).isFile())
        return std::nullopt;
    // The closing slash ends the prefix at a folder boundary: with root /data/stories, the file
    // /data/stories2/a.txt would match without it. A root of "/" already ends in one, hence the
    // check.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!file.startsWith(prefix))
        return std::nullopt;
    return file;
}

void applyOnlineLessonSettings(PlayHubSettings& st, const db::LearnerRow& learner) {
    const QVariantMap row = learner.toRow();
    const auto v = [&row](const char* key) { return row.value(s(key)); };
    // Online lessons try online_language first; the offline pass reads the same two columns in the
    // opposite order.
    st.language = stringOrFallback({v("online_language"), v("learning_language")}, s("English"));
    st.level = stringOrFallback({v("online_level")}, s("1"));

    const QString storyText = textOf(v("online_story")).trimmed();
    const QString labelText = textOf(v("online_story_label")).trimmed();
    // The slug comes from the story text, or from the label when there is no text. If that slug is
    // empty the label is tried, and after that the raw label or story text is used, with N/A as
    // the last resort.
    QString story = db::normalizeStorySlug(!storyText.isEmpty() ? storyText : labelText);
    if (story.isEmpty() && !labelText.isEmpty())
        story = db::normalizeStorySlug(labelText);
    if (story.isEmpty())
        story = stringOrFallback({labelText, storyText}, s("N/A"));
    st.story = story;
    // The column texts are preferred to the slug. Since story can't be empty at this point, the
    // label can't be either.
    st.storyLabel = stringOrFallback({labelText, storyText, story}, story);

    st.readingMode = normalizeReadingMode(v("online_reading_method"));
    st.readingWpm = utils::ReadingTiming::parseWpm(v("online_reading_speed"), 200);
    const QVariant perceptSpeed =
        firstGiven(row, {"online_percep_reading_speed", "online_reading_speed"});
    // Has to follow readingWpm, which it passes on as its default.
    st.perceptReadingWpm = utils::ReadingTiming::parseWpm(perceptSpeed, st.readingWpm);
    st.perceptReadingStory = normalizePerceptReadingStory(v("online_percep_reading"));
    // The spelling speeds form a chain in which each falls back to the one before, so their order
    // matters. With online_spelling_speed at 700 and no percept columns, spellingMs,
    // perceptSpellingMs and perceptSpellingAdvMs all become 700.
    st.spellingMs = parseIntWithFallback(v("online_spelling_speed"), 500);
    st.practiceSpellingMs = st.spellingMs;
    st.perceptSpellingMs = parseIntWithFallback(
        firstGiven(row, {"online_percep_spelling_speed", "online_spelling_speed"}), st.spellingMs);
    st.perceptSpellingFile = stringOrFallback({v("online_percep_spelling")}, s("DA1"));
    st.perceptSpellingAdvMs = parseIntWithFallback(
        firstGiven(row, {"online_percep_spelling_adv_speed", "online_percep_spelling_speed"}),
        st.perceptSpellingMs);
    st.perceptSpellingAdvFile =
        stringOrFallback({v("online_percep_spelling_adv"), v("online_percep_spelling")}, s("DA1"));
    resolveTickets(st, row);
    logResolved(st, "online");
}

void applyOfflineLessonSettings(PlayHubSettings& st, const db::LearnerRow& learner,
                                const std::optional<QVariantMap>& args) {
    const QVariantMap row = learner.toRow();
    const auto v = [&row](const char* key) { return row.value(s(key)); };
    // The route arguments are read first because their reading mode decides whether the learner's
    // column is consulted afterwards.
    if (args) {
        const auto flag = [&args](const char* key) {
            const QVariant given = args->value(s(key));
            // Only a real boolean counts, so the text "true" or the number 1 leaves the flag
            // false.
            return given.typeId() == QMetaType::Bool && given.toBool();
        };
        st.isDoAtHome = flag("isDoAtHome") || flag("doAtHome");
        for (const auto& [key, field] : {std::pair{"franchiseId", &st.franchiseId},
                                         std::pair{"assignmentDay", &st.assignmentDay},
                                         std::pair{"assignmentSlot", &st.assignmentSlot}}) {
            const QVariant given = args->value(s(key));
            if (isSet(given))
                *field = textOf(given);
        }
        // The empty fallback overwrites the mode already in st, so arguments without a readable
        // mode send the next step to the learner's column.
        st.readingMode =
            normalizeReadingMode(firstGiven(*args, {"mode", "readingMode", "reading_mode"}), {});
    }
    // A mode of full counts as undecided, as it is also the struct's initial value. Only word or
    // line outranks the learner's column.
    if (st.readingMode.isEmpty() || st.readingMode == s("full"))
        st.readingMode = normalizeReadingMode(v("online_reading_method"));

    st.language = stringOrFallback({v("learning_language"), v("online_language")}, s("English"));
    st.level = stringOrFallback({v("online_level")}, s("1"));

    const QString storyText = textOf(v("online_story")).trimmed();
    // Only text with an opening bracket is turned into a slug; other text is kept as it stands. If
    // the slug comes out empty, the bracketed text itself is the story.
    const bool bracketed = storyText.contains(QLatin1Char('('));
    QString story = storyText;
    if (bracketed) {
        story = db::normalizeStorySlug(storyText);
        if (story.isEmpty())
            story = storyText;
    }
    if (story.isEmpty())
        story = s("N/A");
    st.story = story;

    // A label already in st wins over the learner's columns, unlike in the online pass. Without
    // one, the label column is used, then bracketed story text, then the story.
    const bool labelSet = st.storyLabel && !st.storyLabel->isEmpty();
    const QString labelText = textOf(v("online_story_label")).trimmed();
    if (!labelText.isEmpty()) {
        if (!labelSet)
            st.storyLabel = labelText;
    } else if (bracketed && !storyText.isEmpty() && !labelSet) {
        st.storyLabel = storyText;
    }
    if (!st.storyLabel || st.storyLabel->isEmpty())
        st.storyLabel = story;

    st.readingWpm = utils::ReadingTiming::parseWpm(v("online_reading_speed"), 200);
    st.perceptReadingWpm = utils::ReadingTiming::parseWpm(
        firstGiven(row, {"online_percep_reading_speed", "online_reading_speed"}), st.readingWpm);
    st.perceptReadingStory = normalizePerceptReadingStory(v("online_percep_reading"));

    // Stricter than parseIntWithFallback: "500.5" isn't a whole number and gives the fallback. An
    // unset value is read as 500 and never reaches the fallback, so the advanced speed below tests
    // isSet first in order to inherit perceptSpellingMs.
    const auto integerText = [](const QVariant& given, qint64 fallback) {
        bool ok = false;
        const qint64 n = (isSet(given) ? textOf(given) : s("500")).trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    };
    st.spellingMs = integerText(firstGiven(row, {"online_spelling_speed", "spellingFlashMs"}), 500);
    st.practiceSpellingMs = st.spellingMs;
    st.perceptSpellingMs =
        integerText(firstGiven(row, {"online_percep_spelling_speed", "online_percep_spelling_ms",
                                     "online_spelling_speed"}),
                    st.spellingMs);
    const QVariant advSpeed =
        firstGiven(row, {"online_percep_spelling_adv_speed", "online_percep_spelling_adv_ms",
                         "online_percep_spelling_speed"});
    st.perceptSpellingAdvMs =
        isSet(advSpeed) ? integerText(advSpeed, st.perceptSpellingMs) : st.perceptSpellingMs;
    const QVariant percep = v("online_percep_spelling");
    // A set column is taken as it is, without trimming; DA1 stands in only when the column is
    // unset.
    st.perceptSpellingFile = isSet(percep) ? textOf(percep) : s("DA1");
    const QVariant adv = firstGiven(row, {"online_percep_spelling_adv", "online_percep_spelling"});
    st.perceptSpellingAdvFile = isSet(adv) ? textOf(adv) : s("DA1");
    resolveTickets(st, row);
    logResolved(st, "offline");
}

void applySelectedFiles(PlayHubSettings& st, const db::LearnerRow& learner,
                        const std::optional<QVariantMap>& sightWords,
                        const std::optional<QVariantMap>& ticket) {
    const QVariantMap row = learner.toRow();
    // Takes whole numbers and whole-number text only. A real number such as 300.0 gives nothing,
    // and the speed resolved earlier stays.
    const auto speedOf = [](const QVariant& given) -> std::optional<qint64> {
        if (isIntegerValue(given))
            return given.toLongLong();
        if (isText(given)) {
            bool ok = false;
            const qint64 n = given.toString().trimmed().toLongLong(&ok);
            if (ok)
                return n;
        }
        return std::nullopt;
    };
    if (sightWords) {
        // What counts is whether the row has the column at all, not whether it holds a value, so a
        // blank column still keeps the selected file out. The speed below is decided separately by
        // its own columns.
        if (!row.contains(s("online_percep_spelling_adv")) &&
            !row.contains(s("percepSpellingAdvFile"))) {
            const QString file = textOf(sightWords->value(s("file_name"))).trimmed();
            if (!file.isEmpty())
                st.perceptSpellingAdvFile = file;
        }
        if (!row.contains(s("online_percep_spelling_adv_speed")) &&
            !row.contains(s("percepSpellingAdvSpeedMs"))) {
            if (auto speed = speedOf(sightWords->value(s("speed_ms"))))
                st.perceptSpellingAdvMs = *speed;
        }
    }
    // An empty group and "0" both count as not chosen. A group still at its initial "1" is left
    // alone even when a ticket file is selected.
    if (ticket && (st.ticketGroup.isEmpty() || st.ticketGroup == s("0"))) {
        const QString file = textOf(ticket->value(s("file_name"))).trimmed();
        if (!file.isEmpty())
            st.ticketGroup = file;
    }
}

QVariantMap flattenedOverrides(const QVariantMap& overrides) {
    // Top-level entries are inserted last and win: level 3 at the top with level 2 and story x
    // nested gives level 3 and story x. The nested map also stays in the result under its own key.
    QVariantMap working = overrides.value(s("lessonOverrides")).toMap();
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        working.insert(it.key(), it.value());
    return working;
}

void applyLessonOverrides(PlayHubSettings& st, db::LearnerRow& learner,
                          const QVariantMap& overrides, const QString& centreStoryRoot) {
    if (overrides.isEmpty())
        return;
    // The overrides write under the columns' names; the record reads them back in.
    QVariantMap row = learner.toRow();
    QVariantMap working = flattenedOverrides(overrides);
    const QVariant snapshot = working.value(s("lessonSettingsSnapshot"));
    const bool snapshotIsMap = snapshot.typeId() == QMetaType::QVariantMap;
    if (st.isHomeLesson()) {
        const QVariant nested = overrides.value(s("lessonOverrides"));
        // The layers go from weakest to strongest: snapshot, nested map, top level. Each insert
        // replaces the one before, so a key produced by all three ends with the top level's value.
        QList<QVariantMap> layers;
        if (snapshotIsMap)
            layers << snapshot.toMap();
        if (nested.typeId() == QMetaType::QVariantMap)
            layers << nested.toMap();
        layers << overrides;
        for (const QVariantMap& layer : layers) {
            const QVariantMap playback = homeLessonPlaybackOverrides(layer);
            for (auto it = playback.cbegin(); it != playback.cend(); ++it)
                working.insert(it.key(), it.value());
        }
        // Runs after the layers are merged so that the learner's columns are built from the merged
        // values.
        const QVariantMap columns = homeLessonStudentSettings(working);
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            row.insert(it.key(), it.value());
    }

    QVariant sections;
    // A home lesson looks for sections in its snapshot before the overrides, and other lessons go
    // straight to the overrides. If nothing parses, the row keeps the sections it had.
    if (st.isHomeLesson() && snapshotIsMap)
        sections = firstGiven(snapshot.toMap(), {"online_lesson_sections", "lessonSections"});
    if (!isSet(sections))
        sections = firstGiven(working, {"lessonSections", "online_lesson_sections"});
    if (auto parsed = parseLessonSections(sections))
        row.insert(s("online_lesson_sections"), *parsed);

    const auto text = [&working](std::initializer_list<const char*> keys) {
        return firstText(working, keys);
    };
    // One key is chosen first and converted afterwards. If its value isn't a number the result is
    // empty, and the remaining keys aren't tried.
    const auto integer = [&working](std::initializer_list<const char*> keys) {
        if (auto v = firstPresent(working, keys))
            return overrideInteger(*v);
        return std::optional<qint64>();
    };

    if (auto v = text({"language", "learning_language", "online_language"}))
        st.language = *v;
    if (auto v = text({"level"}))
        st.level = *v;
    if (auto v = text({"story"}))
        st.story = *v;
    if (auto v = text({"storyLabel"}))
        st.storyLabel = *v;
    if (auto v = firstPresent(working, {"readingMethod", "mode", "readingMode", "reading_mode"})) {
        // An unreadable mode changes neither st nor the row, which keeps the two in step.
        if (auto mode = normalizeReadingModeOrNull(*v)) {
            st.readingMode = *mode;
            row.insert(s("online_reading_method"), *mode);
        }
    }
    if (auto v = firstPresent(working, {"perceptReadingMethod", "percep_reading_method"}))
        row.insert(s("online_percep_reading_method"), *v);
    if (auto v = integer({"onlineColumns"}))
        row.insert(s("online_columns"), *v);
    if (auto v = integer({"onlinePercepColumns"}))
        row.insert(s("online_percep_columns"), *v);

    // These files can come from the back-end: only a file of the centre's own stories is read.
    for (const auto& [key, field] :
         {std::pair{"txtPath", &st.txtPath}, std::pair{"bgpPath", &st.bgpPath},
          std::pair{"splPath", &st.splPath}}) {
        const auto given = text({key});
        if (!given)
            continue;
        // A refused path leaves the field as it was and is only logged, so the lesson still
        // starts.
        if (auto inside = lessonFileInside(*given, centreStoryRoot))
            *field = *inside;
        else
            debugLog(
                s("ZaveDovudu ignored %1 outside the centre story folder: %2").arg(s(key), *given));
    }

    if (auto v = firstPresent(working, {"perceptReadingStory", "percep_reading"}))
        st.perceptReadingStory = normalizePerceptReadingStory(*v);
    if (auto v = text({"perceptSpellingStory", "percep_spelling"}))
        st.perceptSpellingFile = *v;
    if (auto v = text({"perceptSpellingAdvStory", "percep_spelling_adv"}))
        st.perceptSpellingAdvFile = *v;
    if (auto v = integer({"readingWpm"}))
        st.readingWpm = *v;
    if (auto v = integer({"perceptReadingWpm", "percep_reading_speed"}))
        st.perceptReadingWpm = *v;
    if (auto v = integer({"spellingMs"})) {
        // One override sets both speeds. practiceSpellingMs is read further down so that its own
        // key wins: spellingMs 600 with practiceSpellingMs 900 ends as 600 and 900.
        st.spellingMs = *v;
        st.practiceSpellingMs = *v;
    }
    if (auto v = integer({"perceptSpellingMs", "percep_spelling_speed"}))
        st.perceptSpellingMs = *v;
    if (auto v = integer({"perceptSpellingAdvMs", "percep_spelling_adv_speed"}))
        st.perceptSpellingAdvMs = *v;
    if (auto v = integer({"practiceSpellingMs"}))
        st.practiceSpellingMs = *v;
    if (auto v = text({"ticketGroup", "ticket_group"}))
        st.ticketGroup = *v;
    if (auto v = integer({"ticketSpeedMs", "ticket_speed_ms", "ticketMs", "ticket_ms"}))
        st.ticketSpeedMs = *v;
    if (auto v = text({"ticketMode", "ticket_mode", "ticketType", "ticket_type"}))
        st.ticketType = ticketTypeOf(*v);
    const QVariant selected = firstGiven(working, {"ticketSelected", "ticket_selected"});
    if (isSet(selected))
        st.ticketSelected = playTruthy(selected);
    // The test is contains and not isSet, so a key that is present with a null value also replaces
    // the column.
    if (working.contains(s("narrationEnabled")))
        row.insert(s("narration_enabled"), working.value(s("narrationEnabled")));
    if (auto v = text({"narrationLanguage"}))
        row.insert(s("narration_language"), *v);
    if (auto v = integer({"preferredWpm"}))
        row.insert(s("preferred_wpm"), QString::number(*v));
    // The row is a copy, so the column counts, sections and other row values reach the caller only
    // through this rebuilt record.
    learner = db::LearnerRow::fromRow(row);

    debugLog(s("ZaveDovudu ticket settings: group=%1 speed=%2 mode=%3 selected=%4")
                 .arg(st.ticketGroup)
                 .arg(st.ticketSpeedMs)
                 .arg(st.ticketType)
                 .arg(st.ticketSelected ? s("true") : s("false")));
}

void applyNarrationSettings(PlayHubSettings& st, const db::LearnerRow& learner,
                            const QVariantMap& overrides, const NarrationBase& base) {
    const QVariantMap row = learner.toRow();
    const QVariantMap o = flattenedOverrides(overrides);
    // A key that is present decides, even when its value is null and reads as false. The learner's
    // column, in contrast, counts only when it is set.
    if (o.contains(s("narrationEnabled")))
        st.narrationEnabled = playTruthy(o.value(s("narrationEnabled")));
    else if (isSet(row.value(s("narration_enabled"))))
        st.narrationEnabled = playTruthy(row.value(s("narration_enabled")));
    else
        st.narrationEnabled = base.enabled;
    st.narrationLanguage = stringOrFallback(
        {o.value(s("narrationLanguage")), row.value(s("narration_language"))}, base.language);
    const QVariant pace = firstGiven(o, {"preferredWpm"});
    const QVariant rowPace = row.value(s("preferred_wpm"));
    // An unreadable override goes to the base pace and not to the learner's: "fast" with a column
    // of 140 and a base of 120 gives 120.
    if (isSet(pace))
        st.preferredWpm = parseIntWithFallback(pace, base.preferredWpm);
    else if (isSet(rowPace))
        st.preferredWpm = parseIntWithFallback(rowPace, base.preferredWpm);
    else
        st.preferredWpm = base.preferredWpm;
    debugLog(s("ZaveDovudu narration: enabled=%1 language=%2 wpm=%3")
                 .arg(st.narrationEnabled ? s("true") : s("false"), st.narrationLanguage)
                 .arg(st.preferredWpm));
}

namespace {
QString firstStat(const QVariantMap& row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QVariant v = row.value(s(key));
        if (!isSet(v))
            continue;
        const QString text = v.toString().trimmed();
        // The word is compared without regard to case, so "NULL" in last_percep_reading is passed
        // over and percep_read_prev is tried next.
        if (!text.isEmpty() && text.compare(s("null"), Qt::CaseInsensitive) != 0)
            return text;
    }
    return {};
}
} // namespace

LearnerLessonHistory LearnerLessonHistory::of(const db::LearnerRow& learner) {
    const QVariantMap row = learner.toRow();
    LearnerLessonHistory h;
    h.eyeProgram = firstStat(row, {"online_eye_kinetics", "eye_kinetics_program"});
    h.eyeLastLogged = firstStat(row, {"eye_kinetics_last_date", "last_eye_kinetics_date"});
    h.perceptReadingFile = firstStat(row, {"last_percep_reading", "percep_read_prev",
                                           "percept_read_prev", "prev_percept_reading_file"});
    h.perceptReadingScore =
        firstStat(row, {"last_percep_reading_score", "percept_reading_prev_score"});
    h.perceptSpellingFile = firstStat(
        row, {"last_percep_spelling", "percept_spelling_prev", "prev_percept_spelling_file"});
    h.perceptSpellingScore =
        firstStat(row, {"last_percep_spelling_score", "percept_spelling_prev_score"});
    h.writingLastLogged = firstStat(row, {"write_words_last_date", "last_write_words_date"});
    h.spellingScore = firstStat(row, {"last_spelling_score", "spelling_prev_score"});
    h.readingScore = firstStat(row, {"last_reading_score", "reading_prev_score"});
    h.comprehensionScore = firstStat(row, {"last_comp_score", "comp_prev_score"});
    h.kitoFile =
        firstStat(row, {"last_percep_spelling_adv", "percept_spelling_adv_prev", "prev_kito_file"});
    return h;
}

} // namespace tessaly::play

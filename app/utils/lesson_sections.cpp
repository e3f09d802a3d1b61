/*
 * Holds two tables, the lesson's sections and its settings, and the conversions that run over
 * them. lessonSettingsFromStudent turns a learner row into lesson settings. The two home-lesson
 * conversions first bring a map of mixed names to column names, send it through that same
 * function, and rename the result to playback names or back to columns. Section choices pass
 * through parseLessonSections, which gives ids in table order.
 */
#include "app/utils/lesson_sections.h"

#include "app/core/json.h"
#include "app/core/json_numbers.h"
#include "app/core/variant_kind.h"

#include <QSet>
#include <cmath>

namespace tessaly::play {

namespace {

// `name` and `id` are both accepted on input, and `id` is the one given out. `progressIndex` does
// not follow the table order: Perceptual Spelling is third here but has index 5.
struct Section {
    const char* name;
    const char* id;
    const char* label;
    int progressIndex;
};

// The rows have to stand in the order of the LessonSection enumerators, since sectionOf uses the
// enumerator as an index. It is also the order in which chosen sections are given back.
constexpr Section kSections[] = {
    {"eyes", "eye_kinetics", "Eye Kinetics", 0},
    {"perceptReading", "perceptual_reading", "Perceptual Reading", 1},
    {"perceptSpelling", "perceptual_spelling", "Perceptual Spelling", 5},
    {"writing", "writing", "Writing", 3},
    {"spelling", "spelling", "Spelling", 2},
    {"ticket", "ticket", "Ticket", 8},
    {"reading", "reading", "Reading", 4},
    {"practice", "practice_spelling", "Practice Spelling", 6},
    {"kito", "perceptual_spelling_adv", "K.I.T.O.s (Sight Words)", 7},
};

// `kind` decides how a raw value is read: Stored goes through unchanged, Integer becomes a whole
// number, Sections a list of ids and Flag a bool.
struct SettingKey {
    const char* column;
    const char* key;
    enum Kind { Stored, Integer, Sections, Flag } kind;
    const char* playback = nullptr; // the override step's name, where it differs from the key
};

constexpr SettingKey kSettings[] = {
    {"online_language", "language", SettingKey::Stored},
    {"online_level", "level", SettingKey::Stored},
    {"online_story", "story", SettingKey::Stored},
    {"online_story_label", "storyLabel", SettingKey::Stored},
    {"online_reading_speed", "readingWpm", SettingKey::Integer},
    {"online_reading_method", "readingMethod", SettingKey::Stored},
    {"online_spelling_speed", "spellingMs", SettingKey::Integer},
    {"online_percep_reading", "percepReadingFile", SettingKey::Stored, "perceptReadingStory"},
    {"online_percep_reading_speed", "percepReadingSpeed", SettingKey::Integer, "perceptReadingWpm"},
    {"online_percep_reading_method", "percepReadingMethod", SettingKey::Stored,
     "perceptReadingMethod"},
    {"online_percep_spelling", "percepSpellingFile", SettingKey::Stored, "perceptSpellingStory"},
    {"online_percep_spelling_speed", "percepSpellingSpeedMs", SettingKey::Integer,
     "perceptSpellingMs"},
    {"online_percep_spelling_adv", "percepSpellingAdvFile", SettingKey::Stored,
     "perceptSpellingAdvStory"},
    {"online_percep_spelling_adv_speed", "percepSpellingAdvSpeedMs", SettingKey::Integer,
     "perceptSpellingAdvMs"},
    {"online_ticket_group", "ticketGroup", SettingKey::Stored},
    {"online_ticket_speed", "ticketSpeedMs", SettingKey::Integer},
    {"online_ticket_type", "ticketType", SettingKey::Stored, "ticketMode"},
    {"online_ticket_selected", "ticketSelected", SettingKey::Integer},
    {"online_lesson_sections", "lessonSections", SettingKey::Sections},
    {"online_columns", "onlineColumns", SettingKey::Integer},
    {"online_percep_columns", "onlinePercepColumns", SettingKey::Integer},
    {"narration_enabled", "narrationEnabled", SettingKey::Flag},
    {"narration_language", "narrationLanguage", SettingKey::Stored},
    {"preferred_wpm", "preferredWpm", SettingKey::Integer},
};

// Entries that are not strings are dropped. Text that is no JSON array gives none, as do other
// types, while "[]" gives an empty list, which parseLessonSections then treats as no choice too.
std::optional<QStringList> namesOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        const auto decoded = json::parse(value.toString().toUtf8());
        if (!decoded || !decoded->is_array())
            return std::nullopt;
        QStringList names;
        for (const Json& item : *decoded)
            if (item.is_string())
                names.append(json::toQString(item));
        return names;
    }
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList names;
        for (const QVariant& item : value.toList())
            if (item.typeId() == QMetaType::QString)
                names.append(item.toString());
        return names;
    }
    return std::nullopt;
}

std::optional<qint64> roundedInteger(const QVariant& value) {
    // Comes before the text step, because a bool's text is "true" or "false", which is no number.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
    // Whole numbers are read without a detour through double, which cannot hold every integer
    // above 2^53.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return json::roundedWhole<qint64>(real);
}

QString playbackName(const SettingKey& setting) {
    return QString::fromLatin1(setting.playback ? setting.playback : setting.key);
}

const Section& sectionOf(LessonSection section) {
    return kSections[static_cast<int>(section)];
}

// The shared step of the two home-lesson conversions: the map may spell each setting as its
// learner column, its lesson key or its playback name; the column wins, then the key.
QVariantMap savedSettings(const QVariantMap& map) {
    // The copy keeps a "learning_language" entry, which lessonSettingsFromStudent prefers to all
    // three spellings of the language.
    QVariantMap copy = map;
    for (const SettingKey& setting : kSettings) {
        const QString column = QString::fromLatin1(setting.column);
        QVariant value = map.value(column);
        if (!isSet(value))
            value = map.value(QString::fromLatin1(setting.key));
        if (!isSet(value) && setting.playback)
            value = map.value(QString::fromLatin1(setting.playback));
        // Written even when no name gave a value; the conversion below skips what isSet turns
        // down.
        copy.insert(column, value);
    }
    return lessonSettingsFromStudent(copy);
}

} // namespace

const QList<LessonSection>& allLessonSections() {
    // A new section needs an entry here as well as a row in kSections; lessonSectionFromId
    // searches this list.
    static const QList<LessonSection> all = {
        LessonSection::eyes,    LessonSection::perceptReading, LessonSection::perceptSpelling,
        LessonSection::writing, LessonSection::spelling,       LessonSection::ticket,
        LessonSection::reading, LessonSection::practice,       LessonSection::kito,
    };
    return all;
}

QString lessonSectionId(LessonSection section) {
    return QString::fromLatin1(sectionOf(section).id);
}

QString lessonSectionLabel(LessonSection section) {
    return QString::fromLatin1(sectionOf(section).label);
}

int lessonSectionProgressIndex(LessonSection section) {
    return sectionOf(section).progressIndex;
}

// Matches the id alone, with its case: "eye_kinetics" is found, "eyes" is not.
std::optional<LessonSection> lessonSectionFromId(const QString& id) {
    for (const LessonSection section : allLessonSections())
        if (lessonSectionId(section) == id)
            return section;
    return std::nullopt;
}

const QStringList& lessonSectionIds() {
    static const QStringList ids = [] {
        QStringList out;
        for (const Section& s : kSections)
            out.append(QString::fromLatin1(s.id));
        return out;
    }();
    return ids;
}

std::optional<QStringList> parseLessonSections(const QVariant& value) {
    const auto names = namesOf(value);
    if (!names)
        return std::nullopt;
    // The set drops duplicates and the walk over kSections fixes the order: "reading", "eyes",
    // "reading" gives "eye_kinetics", "reading". Unknown names vanish, and if nothing is left the
    // result is none, not an empty list.
    const QSet<QString> given(names->cbegin(), names->cend());
    QStringList ids;
    for (const Section& s : kSections)
        if (given.contains(QString::fromLatin1(s.id)) ||
            given.contains(QString::fromLatin1(s.name)))
            ids.append(QString::fromLatin1(s.id));
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

QList<LessonSection> resolveLessonSections(const QVariant& value, bool ticketSelected) {
    QList<LessonSection> out;
    // A readable choice is taken as it stands, so a chosen ticket section stays even when
    // `ticketSelected` is false. The flag counts only in the fallback below, which an empty or
    // wholly unknown choice also gets.
    if (const auto ids = parseLessonSections(value)) {
        for (const QString& id : *ids)
            if (const auto section = lessonSectionFromId(id))
                out.append(*section);
        return out;
    }
    for (const LessonSection section : allLessonSections())
        if (section != LessonSection::ticket || ticketSelected)
            out.append(section);
    return out;
}

bool areLessonActivitiesComplete(const QList<bool>& done, const QList<int>& required) {
    // Nothing required does not count as complete; without this the loop would be skipped and the
    // answer be true.
    if (required.isEmpty())
        return false;
    // With done = {true, false, true}, required {0, 2} is complete; {0, 1} is not, nor is {0, 5},
    // whose index lies outside the list.
    for (const int index : required)
        if (index < 0 || index >= done.size() || !done.at(index))
            return false;
    return true;
}

// A setting that is unset, or whose number or sections cannot be read, gets no entry in the result
// rather than a default.
QVariantMap lessonSettingsFromStudent(const QVariantMap& row) {
    QVariantMap settings;
    for (const SettingKey& setting : kSettings) {
        const QString column = QString::fromLatin1(setting.column);
        const QString key = QString::fromLatin1(setting.key);
        QVariant value = row.value(column);
        // learning_language beats online_language when both are set.
        if (column == QLatin1String("online_language") &&
            isSet(row.value(QStringLiteral("learning_language"))))
            value = row.value(QStringLiteral("learning_language"));
        if (!isSet(value))
            continue;
        switch (setting.kind) {
        case SettingKey::Sections:
            if (const auto ids = parseLessonSections(value))
                settings.insert(key, *ids);
            break;
        case SettingKey::Flag: {
            // A set flag gets an entry either way. The number 1 is on through its text "1"; texts
            // such as "yes" or "True" are off.
            const bool on =
                (value.typeId() == QMetaType::Bool && value.toBool()) ||
                (value.typeId() != QMetaType::Bool && (value.toString() == QLatin1String("1") ||
                                                       value.toString() == QLatin1String("true")));
            settings.insert(key, on);
            break;
        }
        case SettingKey::Integer:
            if (const auto number = roundedInteger(value))
                settings.insert(key, *number);
            break;
        case SettingKey::Stored:
            settings.insert(key, value);
            break;
        }
    }
    return settings;
}

// Keeps the raw values under their column names, without parsing, in a form that savedSettings can
// read. learning_language stays beside online_language instead of replacing it.
QVariantMap homeLessonSettingsSnapshot(const QVariantMap& row) {
    QVariantMap snapshot;
    const QVariant learning = row.value(QStringLiteral("learning_language"));
    if (isSet(learning))
        snapshot.insert(QStringLiteral("learning_language"), learning);
    for (const SettingKey& setting : kSettings) {
        const QString column = QString::fromLatin1(setting.column);
        const QVariant value = row.value(column);
        if (isSet(value))
            snapshot.insert(column, value);
    }
    return snapshot;
}

// The columns homeLessonSettingsSnapshot reads, built from the same table so that the two stay in
// step.
const QStringList& homeLessonSnapshotColumns() {
    static const QStringList columns = [] {
        QStringList out{QStringLiteral("learning_language")};
        for (const SettingKey& setting : kSettings)
            out.append(QString::fromLatin1(setting.column));
        return out;
    }();
    return columns;
}

// A value under online_ticket_type comes out as "ticketMode", one under online_level as "level".
// Settings without a value are left out.
QVariantMap homeLessonPlaybackOverrides(const QVariantMap& map) {
    const QVariantMap saved = savedSettings(map);
    QVariantMap out;
    for (const SettingKey& setting : kSettings) {
        const auto it = saved.constFind(QString::fromLatin1(setting.key));
        if (it != saved.constEnd())
            out.insert(playbackName(setting), it.value());
    }
    return out;
}

// Values come back converted, not as they were given: sections as a list of ids, speeds as whole
// numbers.
QVariantMap homeLessonStudentSettings(const QVariantMap& map) {
    const QVariantMap saved = savedSettings(map);
    QVariantMap out;
    for (const SettingKey& setting : kSettings) {
        const auto it = saved.constFind(QString::fromLatin1(setting.key));
        if (it != saved.constEnd())
            out.insert(QString::fromLatin1(setting.column), it.value());
    }
    // The language goes to both columns because reading a row prefers learning_language: an older
    // value left there would hide the new one.
    const auto language = saved.constFind(QStringLiteral("language"));
    if (language != saved.constEnd())
        out.insert(QStringLiteral("learning_language"), language.value());
    return out;
}

// An assignment wins over sections: "demo" with " 17 " gives "demo:home:17". Without one,
// "reading" and "ticket" give "demo:lesson:reading,ticket". The order counts, so the same sections
// listed differently are another scope; ids from parseLessonSections come in one fixed order.
QString playProgressScope(const QString& slug, const QString& assignmentId,
                          const std::optional<QStringList>& sections) {
    const QString assignment = assignmentId.trimmed();
    if (!assignment.isEmpty())
        return slug + QStringLiteral(":home:") + assignment;
    if (sections && !sections->isEmpty())
        return slug + QStringLiteral(":lesson:") + sections->join(u',');
    return slug;
}

} // namespace tessaly::play

#include "app/utils/lesson_sections.h"

#include "app/core/json.h"

#include <QSet>
#include <cmath>

namespace tessaly::play {

namespace {

struct Section {
    const char* name;
    const char* id;
};

constexpr Section kSections[] = {
    {"eyes", "eye_kinetics"},
    {"perceptReading", "perceptual_reading"},
    {"perceptSpelling", "perceptual_spelling"},
    {"writing", "writing"},
    {"spelling", "spelling"},
    {"ticket", "ticket"},
    {"reading", "reading"},
    {"practice", "practice_spelling"},
    {"kito", "perceptual_spelling_adv"},
};

struct SettingKey {
    const char* column;
    const char* key;
    enum Kind { Stored, Integer, Sections, Flag } kind;
};

constexpr SettingKey kSettings[] = {
    {"online_language", "language", SettingKey::Stored},
    {"online_level", "level", SettingKey::Stored},
    {"online_story", "story", SettingKey::Stored},
    {"online_story_label", "storyLabel", SettingKey::Stored},
    {"online_reading_speed", "readingWpm", SettingKey::Integer},
    {"online_reading_method", "readingMethod", SettingKey::Stored},
    {"online_spelling_speed", "spellingMs", SettingKey::Integer},
    {"online_percep_reading", "percepReadingFile", SettingKey::Stored},
    {"online_percep_reading_speed", "percepReadingSpeed", SettingKey::Integer},
    {"online_percep_reading_method", "percepReadingMethod", SettingKey::Stored},
    {"online_percep_spelling", "percepSpellingFile", SettingKey::Stored},
    {"online_percep_spelling_speed", "percepSpellingSpeedMs", SettingKey::Integer},
    {"online_percep_spelling_adv", "percepSpellingAdvFile", SettingKey::Stored},
    {"online_percep_spelling_adv_speed", "percepSpellingAdvSpeedMs", SettingKey::Integer},
    {"online_ticket_group", "ticketGroup", SettingKey::Stored},
    {"online_ticket_speed", "ticketSpeedMs", SettingKey::Integer},
    {"online_ticket_type", "ticketType", SettingKey::Stored},
    {"online_ticket_selected", "ticketSelected", SettingKey::Integer},
    {"online_lesson_sections", "lessonSections", SettingKey::Sections},
    {"online_columns", "onlineColumns", SettingKey::Integer},
    {"online_percep_columns", "onlinePercepColumns", SettingKey::Integer},
    {"narration_enabled", "narrationEnabled", SettingKey::Flag},
    {"narration_language", "narrationLanguage", SettingKey::Stored},
    {"preferred_wpm", "preferredWpm", SettingKey::Integer},
};

bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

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
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    if (!ok || !std::isfinite(real))
        return std::nullopt;
    return qint64(std::llround(real));
}

} // namespace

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

QVariantMap lessonSettingsFromStudent(const QVariantMap& row) {
    QVariantMap settings;
    for (const SettingKey& setting : kSettings) {
        const QString column = QString::fromLatin1(setting.column);
        const QString key = QString::fromLatin1(setting.key);
        QVariant value = row.value(column);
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

} // namespace tessaly::play

#include "app/db_helper/student_rows.h"

#include "app/core/variant_kind.h"
#include "app/db_helper/schema_columns.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/lesson_sections.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace tessaly::db {

namespace {

using RE = QRegularExpression;

const RE& re(const char* pattern, bool caseless = false) {
    // One compiled pattern per literal, kept for the run.
    static QHash<const char*, RE> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, RE(QString::fromLatin1(pattern),
                                      caseless ? RE::CaseInsensitiveOption : RE::NoPatternOption));
    return *it;
}

// Lesson settings the patch carries, in order; the integer ones become integers.
struct OnlineKey {
    const char* column;
    bool integer;
};
constexpr OnlineKey kOnlineKeys[] = {
    {"online_lesson_sections", false},
    {"online_access", true},
    {"online_language", false},
    {"online_level", false},
    {"online_story", false},
    {"online_story_label", false},
    {"online_reading_speed", true},
    {"online_reading_method", false},
    {"online_spelling_speed", true},
    {"online_ticket_group", false},
    {"online_ticket_speed", true},
    {"online_ticket_type", false},
    {"online_ticket_selected", true},
    {"online_percep_reading", false},
    {"online_percep_reading_speed", true},
    {"online_percep_reading_method", false},
    {"online_percep_spelling", false},
    {"online_percep_spelling_speed", true},
    {"online_percep_spelling_adv", false},
    {"online_percep_spelling_adv_speed", true},
    {"online_columns", true},
    {"online_percep_columns", true},
    {"online_eye_kinetics", false},
    {"online_eye_kinetics_program", false},
};
constexpr const char* kCompanionKeys[] = {"narration_enabled", "narration_language",
                                          "preferred_wpm"};

// Column key to identity key, for the snapshot's identity form.
constexpr std::pair<const char*, const char*> kIdentityKeys[] = {
    {"online_level", "level"},
    {"online_story", "story"},
    {"online_story_label", "storyLabel"},
    {"online_reading_speed", "readingWpm"},
    {"online_reading_method", "readingMethod"},
    {"online_spelling_speed", "spellingMs"},
    {"online_percep_reading", "percepReadingFile"},
    {"online_percep_reading_speed", "percepReadingSpeed"},
    {"online_percep_reading_method", "percepReadingMethod"},
    {"online_percep_spelling", "percepSpellingFile"},
    {"online_percep_spelling_speed", "percepSpellingSpeedMs"},
    {"online_percep_spelling_adv", "percepSpellingAdvFile"},
    {"online_percep_spelling_adv_speed", "percepSpellingAdvSpeedMs"},
    {"online_ticket_group", "ticketGroup"},
    {"online_ticket_speed", "ticketSpeedMs"},
    {"online_ticket_type", "ticketType"},
    {"online_ticket_selected", "ticketSelected"},
    {"online_lesson_sections", "lessonSections"},
    {"online_columns", "onlineColumns"},
    {"online_percep_columns", "onlinePercepColumns"},
    {"online_access", "online_access"},
    {"narration_enabled", "narrationEnabled"},
    {"narration_language", "narrationLanguage"},
    {"preferred_wpm", "preferredWpm"},
    {"learning_language", "language"},
    {"tested_reading_speed", "testedReadingSpeed"},
    {"tested_percep_reading_wpm", "testedPercepReadingWpm"},
    {"name", "name"},
    {"avatar", "avatar"},
    {"school_grade", "school_grade"},
    {"birth_date", "birth_date"},
};

const char* identityKeyOf(const QString& column) {
    for (const auto& [col, key] : kIdentityKeys)
        if (column == QLatin1String(col))
            return key;
    return nullptr;
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

bool isNullWord(const QString& text) {
    return text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

QVariant normaliseInteger(const QVariant& v) {
    if (!isSet(v))
        return {};
    if (v.typeId() == QMetaType::Bool)
        return qint64(v.toBool() ? 1 : 0);
    if (isIntegerValue(v))
        return v.toLongLong();
    if (isRealValue(v)) {
        const double d = v.toDouble();
        // As with text, a number beyond the integers is none.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return {};
        return qint64(std::trunc(d));
    }
    if (isText(v)) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty() || isNullWord(text))
            return {};
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    return {};
}

QVariant normaliseOther(const QVariant& v) {
    if (!isSet(v))
        return {};
    if (isText(v)) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty() || isNullWord(text))
            return {};
        return text;
    }
    return v;
}

QString sectionsJson(const QStringList& ids) {
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(json::toStd(id));
    return QString::fromUtf8(json::dump(list));
}

// The first key whose text is not empty.
QString firstText(const QVariantMap& source, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString text = trimmedText(source.value(QString::fromLatin1(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// An ISO-8601 date or date-time written back with milliseconds; a text with a zone stays in
// UTC and ends in Z; anything else unchanged.
QString isoDateTime(const QString& text) {
    if (text.isEmpty())
        return text;
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    if (re("^\\d{4}-\\d{2}-\\d{2}$").match(text).hasMatch()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        return day.isValid() ? day.startOfDay().toString(format) : text;
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(format);
    return time.toUTC().toString(format) + QLatin1Char('Z');
}

} // namespace

const QStringList& studentColumns() {
    static const QStringList columns = WritableColumns().columns(QStringLiteral("students"));
    return columns;
}

void checkStudentColumns(const QVariantMap& values) {
    const QStringList& known = studentColumns();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!known.contains(it.key()))
            throw InvalidArgumentException(QStringLiteral("Unknown learner field: ") + it.key());
}

QString normalizeStorySlug(const QString& input) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    text.remove(re("\\.(spl|bgp|txt)$", true));
    text.remove(re("\\s*\\([^)]*\\)"));
    text.remove(re("[-\\x{2013}]\\s*level\\s*\\d+", true));
    text.remove(re("\\s*\\blevel\\s*\\d*\\s*$", true));
    text = text.trimmed();
    if (text.isEmpty() || re("^\\d+$").match(text).hasMatch())
        return {};
    text.remove(re("\\s+"));
    return text.toUpper();
}

QString normalizeLessonFileCode(const QString& input, bool rejectGenericStoryNames) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    text.remove(re("\\.(spl|bgp|txt)$", true));
    text.remove(re("\\s*\\([^)]*\\)"));
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    text.remove(re("\\s+"));
    text = text.toUpper();
    if (rejectGenericStoryNames && re("^STORY\\d+$").match(text).hasMatch())
        return {};
    return text;
}

QVariantMap extractOnlinePatch(const QVariantMap& source) {
    auto valueOf = [&source](const QString& key) -> QVariant {
        if (source.contains(key))
            return source.value(key);
        if (key == QLatin1String("online_columns"))
            return source.value(QStringLiteral("online_reading_columns"));
        if (key == QLatin1String("online_percep_columns"))
            return source.value(QStringLiteral("online_percep_reading_columns"));
        return {};
    };
    QVariantMap patch;
    const QString storyKey = QStringLiteral("online_story");
    const QString labelKey = QStringLiteral("online_story_label");
    for (const OnlineKey& key : kOnlineKeys) {
        const QString column = QString::fromLatin1(key.column);
        const QVariant value = valueOf(column);
        if (column == storyKey) {
            const QString story = trimmedText(value);
            if (story.isEmpty())
                continue;
            if (!story.contains(QLatin1Char('('))) {
                patch.insert(storyKey, story);
                continue;
            }
            const QString code = normalizeStorySlug(story);
            if (!code.isEmpty())
                patch.insert(storyKey, code);
            if (trimmedText(source.value(labelKey)).isEmpty() && !patch.contains(labelKey))
                patch.insert(labelKey, story);
            continue;
        }
        QVariant normalised;
        if (column == QLatin1String("online_lesson_sections")) {
            if (isSet(value))
                if (const auto ids = play::parseLessonSections(value))
                    normalised = sectionsJson(*ids);
        } else if (key.integer) {
            normalised = normaliseInteger(value);
        } else {
            normalised = normaliseOther(value);
        }
        if (isSet(normalised))
            patch.insert(column, normalised);
    }
    for (const char* companion : kCompanionKeys) {
        const QString column = QString::fromLatin1(companion);
        const QVariant normalised = normaliseOther(source.value(column));
        if (isSet(normalised))
            patch.insert(column, normalised);
    }
    return patch;
}

QVariantMap extractOnlinePatchFromSettingsSnapshot(const QVariantMap& snapshot) {
    auto present = [&snapshot](const QString& key) {
        const QVariant v = snapshot.value(key);
        if (!isSet(v))
            return false;
        return !isText(v) || !v.toString().trimmed().isEmpty();
    };
    auto firstPresent = [&](std::initializer_list<QString> aliases) -> QVariant {
        for (const QString& alias : aliases)
            if (present(alias))
                return snapshot.value(alias);
        return {};
    };
    QVariantMap columns;
    for (const OnlineKey& key : kOnlineKeys) {
        const QString column = QString::fromLatin1(key.column);
        QVariant value;
        if (column == QLatin1String("online_access") ||
            column.startsWith(QLatin1String("online_eye_kinetics")))
            continue;
        if (column == QLatin1String("online_language")) {
            value = firstPresent(
                {column, QStringLiteral("learning_language"), QStringLiteral("language")});
        } else if (column == QLatin1String("online_level")) {
            value = firstPresent({column, QStringLiteral("level")});
        } else if (column == QLatin1String("online_lesson_sections")) {
            const QVariant raw = firstPresent({column, QStringLiteral("lessonSections")});
            if (isSet(raw))
                if (const auto ids = play::parseLessonSections(raw))
                    value = sectionsJson(*ids);
        } else {
            const char* identity = identityKeyOf(column);
            value = identity ? firstPresent({column, QString::fromLatin1(identity)})
                             : firstPresent({column});
        }
        if (isSet(value))
            columns.insert(column, value);
    }
    return extractOnlinePatch(columns);
}

Json mapSnapshotToIdentity(const Json& snapshot, const QVariantMap& changes) {
    Json identity = Json::object();
    auto translate = [&identity](const QString& column, const Json& value) {
        const char* key = identityKeyOf(column);
        if (!key)
            return;
        if (column == QLatin1String("online_lesson_sections") && !value.is_null()) {
            const auto ids = play::parseLessonSections(variantFromJson(value));
            Json list = ids ? Json::array() : Json(nullptr);
            if (ids)
                for (const QString& id : *ids)
                    list.push_back(json::toStd(id));
            identity[key] = list;
            return;
        }
        identity[key] = value;
    };
    if (snapshot.is_object())
        for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
            translate(json::toQString(it.key()), it.value());
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        translate(it.key(), jsonFromVariant(it.value()));
    return identity;
}

QString normalizeAvatar(const QString& avatar) {
    const QString text = avatar.trimmed();
    if (text.isEmpty() || text == QLatin1String("assets/png/student_avatar.png"))
        return {};
    if (!text.contains(QLatin1Char('/')))
        return QStringLiteral("assets/avatar/") + text;
    return text;
}

std::optional<QVariantMap> mapApiStudentToLocal(const QVariantMap& source) {
    const QString slug =
        firstText(source, {"student_slug", "slug", "student_number", "studentNumber"});
    if (slug.isEmpty())
        return std::nullopt;
    QVariantMap out;
    const QString number = firstText(source, {"student_number", "studentNumber"});
    out.insert(QStringLiteral("slug"), slug);
    out.insert(QStringLiteral("studentNumber"), number.isEmpty() ? slug : number);
    const QString name = firstText(source, {"name"});
    out.insert(QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Student") : name);
    out.insert(QStringLiteral("school_grade"),
               utils::DropdownSafe::parseGradeToCanonical(firstText(source, {"school_grade"}))
                   .value_or(QString()));
    out.insert(QStringLiteral("learning_language"),
               utils::DropdownSafe::canonicalLanguage(firstText(source, {"learning_language"}))
                   .value_or(QStringLiteral("English")));
    out.insert(QStringLiteral("avatar"),
               normalizeAvatar(firstText(source, {"avatar", "student_avatar"})));
    out.insert(QStringLiteral("birth_date"), isoDateTime(firstText(source, {"birth_date"})));
    out.insert(QStringLiteral("unenrolled_at"), isoDateTime(firstText(source, {"unenrolled_at"})));
    out.insert(QStringLiteral("current_school"), firstText(source, {"current_school"}));
    const QString centre = firstText(source, {"franchise_id", "franchiseId"});
    out.insert(QStringLiteral("franchise_id"), centre.isEmpty() ? QStringLiteral("-1") : centre);
    qint64 parent = -1;
    const QVariant parentValue = source.value(QStringLiteral("parent_id"));
    if (isIntegerValue(parentValue)) {
        parent = parentValue.toLongLong();
    } else {
        bool ok = false;
        const qint64 parsed = trimmedText(parentValue).toLongLong(&ok);
        if (ok)
            parent = parsed;
    }
    out.insert(QStringLiteral("parent_id"), parent);
    const QString guardian =
        firstText(source, {"guardian_slug", "guardianSlug", "parent_slug", "parentSlug"});
    out.insert(QStringLiteral("guardian_slug"), guardian);
    const QString parentSlug = firstText(source, {"parent_slug", "parentSlug"});
    out.insert(QStringLiteral("parent_slug"), parentSlug.isEmpty() ? guardian : parentSlug);
    const QString status = firstText(source, {"status"});
    out.insert(QStringLiteral("status"), status.isEmpty() ? QStringLiteral("active") : status);
    const QVariant access = source.value(QStringLiteral("online_access"));
    const QString accessText = trimmedText(access).toLower();
    const bool on = (access.typeId() == QMetaType::Bool && access.toBool()) ||
                    (access.typeId() != QMetaType::Bool &&
                     (accessText == QLatin1String("1") || accessText == QLatin1String("true") ||
                      accessText == QLatin1String("yes")));
    out.insert(QStringLiteral("online_access"), on ? 1 : 0);
    // A null text would be bound as NULL, which the NOT NULL columns refuse.
    for (auto it = out.begin(); it != out.end(); ++it)
        if (it->typeId() == QMetaType::QString && it->toString().isNull())
            *it = QStringLiteral("");
    return out;
}

} // namespace tessaly::db

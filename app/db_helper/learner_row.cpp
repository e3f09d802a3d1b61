#include "app/db_helper/learner_row.h"

#include "app/core/json_variant.h"
#include "app/core/variant_kind.h"

#include <cmath>
#include <iterator>
#include <variant>

namespace tessaly::db {

namespace {

using TextField = Given<QString> LearnerRow::*;
using WholeField = Given<qint64> LearnerRow::*;

struct Column {
    const char* name;
    std::variant<TextField, WholeField> field;
    const char* alias = nullptr; // the other spelling a back-end sends, as the store reads it
};

// Every column of `students` beside its field; the order is the table's.
const Column kColumns[] = {
    {"id", &LearnerRow::id},
    {"name", &LearnerRow::name},
    {"school_grade", &LearnerRow::schoolGrade},
    {"slug", &LearnerRow::slug, "student_slug"},
    {"studentNumber", &LearnerRow::studentNumber, "student_number"},
    {"learning_language", &LearnerRow::learningLanguage},
    {"birth_date", &LearnerRow::birthDate},
    {"current_school", &LearnerRow::currentSchool},
    {"franchise_id", &LearnerRow::franchiseId, "franchiseId"},
    {"parent_id", &LearnerRow::parentId},
    {"created_at", &LearnerRow::createdAt},
    {"updated_at", &LearnerRow::updatedAt},
    {"status", &LearnerRow::status},
    {"online_access", &LearnerRow::onlineAccess},
    {"online_language", &LearnerRow::onlineLanguage},
    {"online_level", &LearnerRow::onlineLevel},
    {"online_story", &LearnerRow::onlineStory},
    {"online_story_label", &LearnerRow::onlineStoryLabel},
    {"online_reading_speed", &LearnerRow::onlineReadingSpeed},
    {"online_reading_method", &LearnerRow::onlineReadingMethod},
    {"tested_reading_speed", &LearnerRow::testedReadingSpeed},
    {"tested_percep_reading_wpm", &LearnerRow::testedPercepReadingWpm},
    {"online_spelling_speed", &LearnerRow::onlineSpellingSpeed},
    {"online_percep_reading", &LearnerRow::onlinePercepReading},
    {"online_percep_reading_speed", &LearnerRow::onlinePercepReadingSpeed},
    {"online_percep_reading_method", &LearnerRow::onlinePercepReadingMethod},
    {"online_percep_spelling_speed", &LearnerRow::onlinePercepSpellingSpeed},
    {"online_percep_spelling", &LearnerRow::onlinePercepSpelling},
    {"online_percep_spelling_adv", &LearnerRow::onlinePercepSpellingAdv},
    {"online_percep_spelling_adv_speed", &LearnerRow::onlinePercepSpellingAdvSpeed},
    {"online_ticket_group", &LearnerRow::onlineTicketGroup},
    {"online_ticket_speed", &LearnerRow::onlineTicketSpeed},
    {"online_ticket_type", &LearnerRow::onlineTicketType},
    {"online_ticket_selected", &LearnerRow::onlineTicketSelected},
    {"online_lesson_sections", &LearnerRow::onlineLessonSections},
    {"online_columns", &LearnerRow::onlineColumns, "online_reading_columns"},
    {"online_percep_columns", &LearnerRow::onlinePercepColumns, "online_percep_reading_columns"},
    {"narration_enabled", &LearnerRow::narrationEnabled},
    {"narration_language", &LearnerRow::narrationLanguage},
    {"preferred_wpm", &LearnerRow::preferredWpm},
    {"avatar", &LearnerRow::avatar, "student_avatar"},
    {"unenrolled_at", &LearnerRow::unenrolledAt},
    {"guardian_slug", &LearnerRow::guardianSlug, "guardianSlug"},
    {"parent_slug", &LearnerRow::parentSlug, "parentSlug"},
    {"online_eye_kinetics", &LearnerRow::onlineEyeKinetics},
    {"online_eye_kinetics_program", &LearnerRow::onlineEyeKineticsProgram},
};

// Text as the file keeps it in a TEXT column: text stays, a number becomes its digits.
std::optional<QString> textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    if (isNumberValue(v))
        return v.toString();
    return std::nullopt;
}

// A whole number as an INTEGER column keeps it: numbers, digits as text, a flag as 0 or 1.
std::optional<qint64> wholeOf(const QVariant& v) {
    if (isIntegerValue(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (isRealValue(v)) {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return qint64(d);
    }
    return std::nullopt;
}

// Takes the value into its field; false when the field's type cannot hold it.
bool take(LearnerRow& learner, const Column& column, const QVariant& v) {
    return std::visit(
        [&](auto field) {
            using Field = std::remove_reference_t<decltype(learner.*field)>;
            if (v.isNull()) {
                learner.*field = Field::null();
                return true;
            }
            const auto value = [&] {
                if constexpr (std::is_same_v<Field, Given<QString>>)
                    return textOf(v);
                else
                    return wholeOf(v);
            }();
            if (!value)
                return false;
            learner.*field = Field(*value);
            return true;
        },
        column.field);
}

QVariant columnValue(const LearnerRow& learner, const Column& column) {
    return std::visit(
        [&](auto field) -> QVariant {
            const auto& given = learner.*field;
            using T = std::remove_cvref_t<decltype(*given.value)>;
            if (!given.present)
                return {};
            // NULL keeps its column's type, as the file hands it out.
            if (!given.value)
                return QVariant(QMetaType::fromType<T>());
            if constexpr (std::is_same_v<T, QString>)
                return given.value->isNull() ? QVariant(QStringLiteral(""))
                                             : QVariant(*given.value);
            else
                return QVariant(*given.value);
        },
        column.field);
}

// A back-end's value for a column: text from text or a number, a whole number from a number,
// digits or a flag; none for anything else, which then stays in `extra`.
std::optional<QVariant> wireValue(const Column& column, const Json& value) {
    if (value.is_null())
        return QVariant(QMetaType::fromType<QString>());
    if (std::holds_alternative<TextField>(column.field)) {
        if (!value.is_string() && !value.is_number())
            return std::nullopt;
        if (const auto text = json::asString(value))
            return QVariant(*text);
        return std::nullopt;
    }
    if (value.is_boolean())
        return QVariant(value.get<bool>());
    if (const auto n = json::asInt(value))
        return QVariant(*n);
    return std::nullopt;
}

} // namespace

LearnerRow LearnerRow::fromRow(const QVariantMap& row) {
    LearnerRow learner;
    learner.extra = row;
    for (const Column& column : kColumns) {
        const auto at = learner.extra.constFind(QString::fromLatin1(column.name));
        // A key without a value stays in `extra`, so it comes back as it came.
        if (at == learner.extra.cend() || !at.value().isValid())
            continue;
        if (take(learner, column, at.value()))
            learner.extra.erase(at);
    }
    return learner;
}

QList<LearnerRow> LearnerRow::fromRows(const QList<QVariantMap>& rows) {
    QList<LearnerRow> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows)
        out.append(fromRow(row));
    return out;
}

QVariantMap LearnerRow::toRow() const {
    QVariantMap row = extra;
    for (const Column& column : kColumns) {
        const QVariant value = columnValue(*this, column);
        if (value.isValid())
            row.insert(QString::fromLatin1(column.name), value);
    }
    return row;
}

LearnerRow LearnerRow::fromJson(const Json& object) {
    LearnerRow learner;
    if (!object.is_object())
        return learner;
    Json rest = object;
    for (const Column& column : kColumns) {
        // The first spelling with a value, blank text counting as none, as the store picks;
        // else the first given.
        const auto filled = [&rest](const char* key) {
            const Json& v = rest[key];
            return !v.is_null() && !(v.is_string() && json::toQString(v).trimmed().isEmpty());
        };
        const char* used = nullptr;
        for (const char* key : {column.name, column.alias}) {
            if (!key || !rest.contains(key))
                continue;
            if (!used || (!filled(used) && filled(key)))
                used = key;
        }
        if (!used)
            continue;
        const std::optional<QVariant> value = wireValue(column, rest[used]);
        if (value && take(learner, column, *value))
            rest.erase(used);
    }
    learner.extra = json::toVariantMap(rest);
    return learner;
}

Json LearnerRow::toJson() const {
    return json::fromVariantMap(toRow());
}

const QStringList& LearnerRow::columnNames() {
    static const QStringList names = [] {
        QStringList out;
        out.reserve(qsizetype(std::size(kColumns)));
        for (const Column& column : kColumns)
            out.append(QString::fromLatin1(column.name));
        return out;
    }();
    return names;
}

} // namespace tessaly::db

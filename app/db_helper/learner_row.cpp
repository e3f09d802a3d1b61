#include "app/db_helper/learner_row.h"

#include "app/core/json_variant.h"
#include "app/core/variant_kind.h"

#include <QHash>
#include <QSet>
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

// The spelling fromJson takes a column from: the first with a value, blank text counting as
// none, as the store picks; else the first given; none when neither is there.
const char* wireKey(const Column& column, const Json& object) {
    const auto filled = [&object](const char* key) {
        const Json& v = json::member(object, key);
        return !v.is_null() && !(v.is_string() && json::toQString(v).trimmed().isEmpty());
    };
    const char* used = nullptr;
    for (const char* key : {column.name, column.alias}) {
        if (!key || !object.contains(key))
            continue;
        if (!used || (!filled(used) && filled(key)))
            used = key;
    }
    return used;
}

// The column's member as a back-end's value reads into it; none when it cannot hold it.
std::optional<LearnerRow> readInto(const Column& column, const Json& value) {
    LearnerRow learner;
    const std::optional<QVariant> v = wireValue(column, value);
    if (!v || !take(learner, column, *v))
        return std::nullopt;
    return learner;
}

bool sameMember(const LearnerRow& a, const LearnerRow& b, const Column& column) {
    return std::visit([&](auto field) { return a.*field == b.*field; }, column.field);
}

bool memberPresent(const LearnerRow& learner, const Column& column) {
    return std::visit([&](auto field) { return (learner.*field).present; }, column.field);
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

void LearnerRow::overlay(const LearnerRow& over) {
    for (const Column& column : kColumns) {
        std::visit(
            [&](auto field) {
                if ((over.*field).present) {
                    this->*field = over.*field;
                    if (!extra.isEmpty())
                        extra.remove(QString::fromLatin1(column.name));
                } else if (!over.extra.isEmpty() &&
                           over.extra.contains(QString::fromLatin1(column.name))) {
                    // Its value stays in `extra`, and the row's key is that one.
                    this->*field = {};
                }
            },
            column.field);
    }
    for (auto it = over.extra.cbegin(); it != over.extra.cend(); ++it)
        extra.insert(it.key(), it.value());
}

LearnerRow LearnerRow::fromJson(const Json& object) {
    LearnerRow learner;
    if (!object.is_object())
        return learner;
    learner.wire.read = object;
    Json rest = object;
    // No two columns share a spelling, so each is picked from the object as it came.
    for (const Column& column : kColumns) {
        const char* used = wireKey(column, object);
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
    const Json& read = wire.read;
    if (!read.is_object())
        return json::fromVariantMap(toRow());
    // The columns fromJson filled, by the key each was read from.
    QHash<QString, qsizetype> filledFrom;
    for (qsizetype i = 0; i < qsizetype(std::size(kColumns)); ++i) {
        const Column& column = kColumns[i];
        if (const char* used = wireKey(column, read); used && readInto(column, read[used]))
            filledFrom.insert(QString::fromLatin1(used), i);
    }
    Json out = Json::object();
    QList<bool> placed(qsizetype(std::size(kColumns)), false);
    QSet<QString> placedExtras;
    for (auto it = read.begin(); it != read.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (const auto at = filledFrom.constFind(key); at != filledFrom.cend()) {
            const Column& column = kColumns[at.value()];
            placed[at.value()] = true;
            if (!memberPresent(*this, column))
                continue;
            // The value as it came while the member holds what it read as: "3" stays text.
            out[it.key()] = sameMember(*readInto(column, it.value()), *this, column)
                                ? it.value()
                                : json::fromVariant(columnValue(*this, column));
            continue;
        }
        const auto kept = extra.constFind(key);
        if (kept == extra.cend())
            continue;
        placedExtras.insert(key);
        out[it.key()] = json::toVariant(it.value()) == kept.value()
                            ? it.value()
                            : json::fromVariant(kept.value());
    }
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        if (!placedExtras.contains(it.key()))
            out[json::toStd(it.key())] = json::fromVariant(it.value());
    // A column wins over an extra key of its name, as in toRow.
    for (qsizetype i = 0; i < qsizetype(std::size(kColumns)); ++i)
        if (!placed[i] && memberPresent(*this, kColumns[i]))
            out[kColumns[i].name] = json::fromVariant(columnValue(*this, kColumns[i]));
    return out;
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

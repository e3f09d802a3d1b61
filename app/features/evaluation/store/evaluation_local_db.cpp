/*
 * Turns evaluation sessions into rows of the evaluations table and back, and runs the queries on
 * them and on the journey page kept per session. One table of columns, kColumns, drives both
 * directions: _toRow splits the session's JSON into columns, and _fromRow rebuilds that JSON for
 * EvaluationSession::fromJson. Each query first awaits _database(), so the tables exist for the
 * current opening of the file. A row that cannot be decoded becomes nullopt, which the single
 * loads turn into an exception and the lists skip.
 */
#include "app/features/evaluation/store/evaluation_local_db.h"

#include "app/core/errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/features/evaluation/store/evaluation_tables.h"

#include <QMetaType>
#include <cmath>
#include <limits>

namespace tessaly::evaluation {

namespace {

// How each session key is written to and read from its column.
enum class Kind { text, optionalText, whole, real, intList, flag, language, path, syncStatus };

// The key is both the JSON member name and the column name, so the two must be spelt alike.
struct ColumnRule {
    const char* key;
    Kind kind;
};

// infoExtras, sections, report, reportGenerated and lastUpdated are not listed, as _toRow and
// _fromRow handle them by hand. A key added here must be present in toJson(), because _toRow reads
// it with at(), and must exist as a column, because saveSession names every key of the row in its
// INSERT.
constexpr ColumnRule kColumns[] = {
    {"id", Kind::text},
    {"studentId", Kind::text},
    {"corvantaStudentSlug", Kind::optionalText},
    {"remoteEvaluationSlug", Kind::optionalText},
    {"studentName", Kind::text},
    {"language", Kind::language},
    {"grade", Kind::whole},
    {"path", Kind::path},
    {"oneMinuteReadingScore", Kind::whole},
    {"gradedReadingSpeed", Kind::real},
    {"comprehensionScore", Kind::real},
    {"readingLevelUsed", Kind::whole},
    {"formPerceptionInputs", Kind::intList},
    {"formPerceptionTotal", Kind::whole},
    {"formPerceptionBand", Kind::whole},
    {"sequenceInputs", Kind::intList},
    {"sequenceTotal", Kind::whole},
    {"sequenceBand", Kind::whole},
    {"auditoryInputs", Kind::intList},
    {"auditoryTotal", Kind::whole},
    {"auditoryBand", Kind::whole},
    {"dominantEye", Kind::optionalText},
    {"dominantEar", Kind::optionalText},
    {"dominantHand", Kind::optionalText},
    {"crossDominance", Kind::flag},
    {"eyeMovementNote", Kind::text},
    {"spellingGrade", Kind::text},
    {"spellingTerm", Kind::text},
    {"wilkinsTest", Kind::flag},
    {"spacialRelationsInputs", Kind::intList},
    {"spacialRelationsTotal", Kind::whole},
    {"spacialRelationsBand", Kind::whole},
    {"syncStatus", Kind::syncStatus},
    {"infoCurrentReadingSpeed", Kind::whole},
    {"infoProgressReadingSpeed", Kind::whole},
    {"infoCurrentComprehension", Kind::real},
    {"infoTestLevel", Kind::whole},
    {"infoCurrentLevel", Kind::whole},
    {"infoNoClasses", Kind::whole},
    {"infoFeedback", Kind::text},
};

// Thrown by numberOf and wholeOf and caught in _fromRow, which answers nullopt for the whole row.
struct Unreadable {};

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A stored number; text where a number belongs makes the row unreadable.
double numberOf(const QVariant& v) {
    if (!isNumberValue(v))
        throw Unreadable{};
    return v.toDouble();
}

// Cuts towards zero, so 3.9 gives 3 and -3.9 gives -3. The range test comes before the cast
// because converting NaN, an infinity or a number too large for the integer type is undefined. The
// limit is on the magnitude, so the lowest int, one further from zero than the highest, is refused
// too.
Json wholeOf(const QVariant& v) {
    const double n = std::trunc(numberOf(v));
    if (!std::isfinite(n) || std::abs(n) > double(std::numeric_limits<int>::max()))
        throw Unreadable{};
    return Json(qint64(n));
}

Json textJson(const QVariant& v) {
    return Json(json::toStd(v.toString()));
}

QString compact(const Json& value) {
    return QString::fromUtf8(json::dump(value));
}

// JSON null becomes SQL NULL whatever the kind. That test has to come first, since get<qint64>()
// and get<double>() throw on a null.
QVariant columnValue(const Json& value, Kind kind) {
    if (value.is_null())
        return QVariant();
    switch (kind) {
    // The whole list goes into one column as JSON text, which _decodeIntList parses on the way
    // back.
    case Kind::intList:
        return compact(value);
    // A value that is not a boolean is stored as NULL instead of throwing. On the way back the
    // flag passes through wholeOf, so fromJson is handed the number 1 or 0 and not a boolean.
    case Kind::flag:
        return value.is_boolean() ? QVariant(value.get<bool>() ? 1 : 0) : QVariant();
    case Kind::whole:
        return QVariant(value.get<qint64>());
    case Kind::real:
        return QVariant(value.get<double>());
    default:
        return json::toQString(value);
    }
}

// nullopt stands for a NULL column and for text that does not parse alike; callers that must tell
// the two apart, as _fromRow does for sections and report, parse for themselves.
std::optional<Json> decoded(const QVariant& text) {
    if (isNull(text))
        return std::nullopt;
    return json::parse(text.toString().toUtf8());
}

QString joinedPlaceholders(qsizetype count) {
    return db::placeholders(int(count));
}

} // namespace

QString unreadableEvaluationText() {
    return QStringLiteral("The saved evaluation could not be read.");
}

// Every key read with at() must be in toJson(), null or not, because a missing one throws and
// nothing is saved.
QVariantMap EvaluationLocalDb::_toRow(const EvaluationSession& session) {
    const Json j = session.toJson();
    QVariantMap row;
    for (const ColumnRule& rule : kColumns)
        row.insert(QString::fromLatin1(rule.key), columnValue(j.at(rule.key), rule.kind));
    row.insert(QStringLiteral("infoExtrasJson"), compact(j.at("infoExtras")));
    row.insert(QStringLiteral("sections_json"), compact(j.at("sections")));
    const Json& report = j.at("report");
    // No report is stored as SQL NULL and not as the text "null", so _fromRow can leave the key
    // out without parsing.
    row.insert(QStringLiteral("report_json"), report.is_null() ? QVariant() : compact(report));
    row.insert(QStringLiteral("reportGenerated"), session.reportGenerated() ? 1 : 0);
    row.insert(QStringLiteral("lastUpdated"), json::toQString(j.at("lastUpdated")));
    return row;
}

// All or nothing, and never a reason to reject the row: "[1, null, 2.7]" gives 1, 0, 2, while "[1,
// \"2\"]" gives an empty list, as do NULL and broken text.
QList<int> EvaluationLocalDb::_decodeIntList(const QVariant& text) {
    const std::optional<Json> value = decoded(text);
    if (!value || !value->is_array())
        return {};
    QList<int> out;
    for (const Json& element : *value) {
        // A null element keeps its place as 0, so the elements after it do not move up a position.
        if (element.is_null()) {
            out.append(0);
        } else if (element.is_number()) {
            const double n = std::trunc(element.get<double>());
            if (std::abs(n) > double(std::numeric_limits<int>::max()))
                return {};
            out.append(int(n));
        } else {
            return {};
        }
    }
    return out;
}

// Members that are not strings are kept as their JSON text: {"a": "x", "b": 5, "c": null} gives
// "x", "5" and an empty text. Anything but an object gives an empty map.
TextMap EvaluationLocalDb::_decodeStringMap(const QVariant& text) {
    const std::optional<Json> value = decoded(text);
    if (!value || !value->is_object())
        return {};
    TextMap out;
    for (const auto& [key, member] : value->items()) {
        QString memberText;
        if (member.is_string())
            memberText = json::toQString(member);
        else if (!member.is_null())
            memberText = compact(member);
        out = out.with(json::toQString(key), memberText);
    }
    return out;
}

// Rebuilds the JSON that toJson() would give and lets fromJson judge it. The three catches turn a
// wrong number, a format fromJson refuses and a JSON type error into nullopt; any other exception
// passes through to the caller.
std::optional<EvaluationSession> EvaluationLocalDb::_fromRow(const QVariantMap& row) {
    try {
        Json j = Json::object();
        for (const ColumnRule& rule : kColumns) {
            const QVariant v = row.value(QString::fromLatin1(rule.key));
            const bool null = isNull(v);
            switch (rule.kind) {
            case Kind::text:
                j[rule.key] = null ? Json("") : textJson(v);
                break;
            // A NULL leaves the key out altogether, so fromJson can tell an unset value from an
            // empty text.
            case Kind::optionalText:
                if (!null)
                    j[rule.key] = textJson(v);
                break;
            case Kind::language:
                j[rule.key] = null ? Json("english") : textJson(v);
                break;
            case Kind::path:
                j[rule.key] = null ? Json("scientific") : textJson(v);
                break;
            case Kind::syncStatus:
                j[rule.key] = null ? Json("pending") : textJson(v);
                break;
            case Kind::whole:
            case Kind::flag:
                // Grade is the one whole number with a default here: NULL reads as 1. Other NULL
                // numbers and flags leave their key out.
                if (null && std::string_view(rule.key) == "grade")
                    j[rule.key] = 1;
                else if (!null)
                    j[rule.key] = wholeOf(v);
                break;
            case Kind::real:
                if (!null)
                    j[rule.key] = numberOf(v);
                break;
            case Kind::intList: {
                Json list = Json::array();
                for (int n : _decodeIntList(v))
                    list.push_back(n);
                j[rule.key] = std::move(list);
                break;
            }
            }
        }
        Json extras = Json::object();
        for (const auto& [key, value] :
             _decodeStringMap(row.value(QStringLiteral("infoExtrasJson"))))
            extras[json::toStd(key)] = json::toStd(value);
        j["infoExtras"] = std::move(extras);

        const QVariant sectionsText = row.value(QStringLiteral("sections_json"));
        // NULL counts as no sections, but text that does not parse rejects the row. JSON that
        // parses to something other than an object, such as a list, falls back to an empty object.
        const std::optional<Json> sections =
            json::parse(isNull(sectionsText) ? QByteArray("{}") : sectionsText.toString().toUtf8());
        if (!sections)
            return std::nullopt;
        j["sections"] = sections->is_object() ? *sections : Json::object();

        const QVariant reportText = row.value(QStringLiteral("report_json"));
        // NULL or empty text means no report. Broken text rejects the row, while JSON that is not
        // an object is passed over as if there were no report.
        if (!isNull(reportText) && !reportText.toString().isEmpty()) {
            const std::optional<Json> report = json::parse(reportText.toString().toUtf8());
            if (!report)
                return std::nullopt;
            if (report->is_object())
                j["report"] = *report;
        }

        const QVariant generated = row.value(QStringLiteral("reportGenerated"));
        // Only a whole value of 1 counts as generated; NULL, 0 and 2 all read as false.
        j["reportGenerated"] = !isNull(generated) && wholeOf(generated).get<qint64>() == 1;

        const QVariant updated = row.value(QStringLiteral("lastUpdated"));
        if (!isNull(updated))
            j["lastUpdated"] = textJson(updated);
        return EvaluationSession::fromJson(j);
    } catch (const Unreadable&) {
        return std::nullopt;
    } catch (const EvaluationFormatException&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// For a learner with slug "ana" and number "42", the key "42" gives "42", "ana" and the key "ana"
// gives "ana", "42". The result has at least one entry even for a blank key, so the IN list built
// from it is not empty.
QStringList EvaluationLocalDb::_resolveStudentAliases(const db::ReadTx& tx, const QString& key) {
    const QString trimmed = key.trimmed();
    QStringList aliases{trimmed};
    if (trimmed.isEmpty())
        return aliases;
    try {
        const db::SqlRows rows =
            tx.select(QStringLiteral("SELECT slug, studentNumber FROM students WHERE slug = ? OR "
                                     "studentNumber = ? LIMIT 1"),
                      {trimmed, trimmed});
        if (!rows.isEmpty()) {
            for (const char* column : {"slug", "studentNumber"}) {
                const QString alias =
                    rows.first().value(QLatin1String(column)).toString().trimmed();
                if (!alias.isEmpty() && !aliases.contains(alias))
                    aliases.append(alias);
            }
        }
    } catch (const std::exception&) {
        // No learner table (or no such columns) leaves the key alone to search by.
    }
    return aliases;
}

// Compares the opening last prepared with the current one: with ensuredOpen_ at 1 and a count of
// 2, the file was opened again and the tables are brought up anew. ensureEvaluationTables must
// therefore cope with tables that already exist.
QCoro::Task<void> EvaluationLocalDb::_database() {
    co_await db_.open();
    if (ensuredOpen_ != 0 && ensuredOpen_ == db_.openCount())
        co_return;
    auto ensure = db_.write([](db::WriteTx& tx) { ensureEvaluationTables(tx); });
    co_await std::move(ensure);
    // Set only after the write has finished, so a failed attempt is repeated by the next call.
    ensuredOpen_ = db_.openCount();
}

QCoro::Task<void> EvaluationLocalDb::saveSession(EvaluationSession session) {
    co_await _database();
    const QVariantMap row = _toRow(session);
    // The column names are the code's own (the row's keys); only the values come from the session.
    QVariantList values;
    // A QVariantMap iterates in key order and keys() follows the same order, so each value lines
    // up with its column name below.
    for (const QVariant& value : row)
        values.append(value);
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO evaluations (") +
                        row.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        joinedPlaceholders(row.size()) + QLatin1Char(')');
    // The lambda holds references to locals of this coroutine, so the write must be awaited before
    // they go out of scope. The other queries here depend on the same rule.
    auto write = db_.write([&sql, &values](db::WriteTx& tx) { tx.exec(sql, values); });
    co_await std::move(write);
}

QCoro::Task<std::optional<EvaluationSession>> EvaluationLocalDb::loadSession(QString id) {
    co_await _database();
    auto read = db_.read([&id](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT * FROM evaluations WHERE id = ? LIMIT 1"), {id});
    });
    const db::SqlRows rows = co_await std::move(read);
    if (rows.isEmpty())
        co_return std::nullopt;
    std::optional<EvaluationSession> session = _fromRow(rows.first());
    // A missing row has already answered nullopt, so the exception tells the caller that the row
    // exists but cannot be decoded.
    if (!session)
        throw UnreadableEvaluationException(rows.first().value(QStringLiteral("id")).toString());
    co_return session;
}

QCoro::Task<QList<QVariantMap>> EvaluationLocalDb::studentRows(QString key, bool latestOnly) {
    co_await _database();
    auto read = db_.read([&key, latestOnly](db::ReadTx& tx) {
        // Resolved inside the same read as the query, so a session is found whether its studentId
        // holds the learner's slug or number.
        const QStringList aliases = _resolveStudentAliases(tx, key);
        QVariantList args;
        for (const QString& alias : aliases)
            args.append(alias);
        // One placeholder per alias, matching args in count. SQLite's datetime() gives NULL for
        // text it cannot read as a time, and descending order puts those rows last.
        return tx.select(QStringLiteral("SELECT * FROM evaluations WHERE studentId IN (") +
                             joinedPlaceholders(aliases.size()) +
                             QStringLiteral(") ORDER BY datetime(lastUpdated) DESC") +
                             (latestOnly ? QStringLiteral(" LIMIT 1") : QString()),
                         args);
    });
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<EvaluationSession>> EvaluationLocalDb::loadLatestForStudent(QString key) {
    auto found = studentRows(std::move(key), true);
    const QList<QVariantMap> rows = co_await std::move(found);
    if (rows.isEmpty())
        co_return std::nullopt;
    std::optional<EvaluationSession> session = _fromRow(rows.first());
    if (!session)
        throw UnreadableEvaluationException(rows.first().value(QStringLiteral("id")).toString());
    co_return session;
}

namespace {

// Keeps the order of the query. The result can be empty although rows were found.
QList<EvaluationSession> readable(const QList<QVariantMap>& rows) {
    QList<EvaluationSession> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        if (std::optional<EvaluationSession> session = EvaluationLocalDb::_fromRow(row))
            out.append(std::move(*session));
    }
    return out;
}

} // namespace

QCoro::Task<QList<EvaluationSession>> EvaluationLocalDb::listForStudent(QString key) {
    auto found = studentRows(std::move(key), false);
    co_return readable(co_await std::move(found));
}

QCoro::Task<QList<EvaluationSession>> EvaluationLocalDb::listAll() {
    co_await _database();
    auto read = db_.read([](db::ReadTx& tx) {
        return tx.select(
            QStringLiteral("SELECT * FROM evaluations ORDER BY datetime(lastUpdated) DESC"));
    });
    co_return readable(co_await std::move(read));
}

QCoro::Task<int> EvaluationLocalDb::deleteSession(QString id) {
    co_await _database();
    auto write = db_.write([&id](db::WriteTx& tx) {
        return tx.exec(QStringLiteral("DELETE FROM evaluations WHERE id = ?"), {id});
    });
    co_return co_await std::move(write);
}

// Replacing the earlier page, instead of adding a second row, depends on sessionId being unique in
// the table.
QCoro::Task<void> EvaluationLocalDb::saveJourneyPage(QString sessionId, int page) {
    co_await _database();
    auto write = db_.write([&sessionId, page](db::WriteTx& tx) {
        tx.exec(QStringLiteral("INSERT OR REPLACE INTO evaluation_journey_progress (sessionId, "
                               "page) VALUES (?, ?)"),
                {sessionId, page});
    });
    co_await std::move(write);
}

QCoro::Task<int> EvaluationLocalDb::loadJourneyPage(QString sessionId) {
    co_await _database();
    auto read = db_.read([&sessionId](db::ReadTx& tx) {
        return tx.selectValue(
            QStringLiteral("SELECT page FROM evaluation_journey_progress WHERE sessionId = ? "
                           "LIMIT 1"),
            {sessionId});
    });
    // No row and a NULL page both give 0, so a saved page 0 cannot be told from none.
    const QVariant page = co_await std::move(read);
    co_return page.isValid() && !page.isNull() ? page.toInt() : 0;
}

} // namespace tessaly::evaluation

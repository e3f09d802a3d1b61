/*
 * Copies local result rows to the cloud and reads them back as rows. A sync derives a repeatable
 * document id from the row, merges the learner document first and then the result document, which
 * also carries the whole row as its raw payload. A load turns each document back into a row, from
 * that payload where there is one, and sorts the rows by date. The scope is resolved anew for each
 * call, and without one nothing is read or written.
 */
#include "app/features/student_sync/student_results_cloud_repository.h"

#include "app/cloud/firestore_value.h"
#include "app/core/errors.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/student_rows.h"
#include "app/features/student_sync/student_cloud_scope.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

namespace tessaly::student_sync {

using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::Query;
using app::cloud::ReadSource;
using app::cloud::SetMode;

namespace {

// Part of every result id. With another value the same rows would get new ids, and a repeated sync
// would create second documents beside the old ones.
const QUuid kUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));

FieldValue fieldOf(const QVariant& value) {
    return FieldValue::fromJson(db::jsonFromVariant(value));
}

// An absent text becomes an explicit null field, which overwrites an older value in a merge, where
// a left-out field would keep it.
FieldValue optionalText(const std::optional<QString>& text) {
    return text ? FieldValue(*text) : FieldValue();
}

// A count as a number: numbers as they are, text parsed as decimal (text that is no number
// fails the write).
std::optional<double> countOf(const QVariant& value, const char* name) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const Json j = db::jsonFromVariant(value);
    if (j.is_number())
        return j.get<double>();
    bool ok = false;
    const double d = json::textOf(j).trimmed().toDouble(&ok);
    // Text such as "n/a" ends here. Within syncResult the exception is caught and logged, and the
    // sync answers false.
    if (!ok)
        throw std::invalid_argument(std::string("the result's ") + name + " is not a number");
    return d;
}

} // namespace

QString resultIdText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    const Json j = db::jsonFromVariant(value);
    // An integer 5 gives "5" and a real 5 gives "5.0". In ids built from the score or the counts,
    // the stored number type therefore matters as much as the value.
    if (j.is_number_float())
        return QString::fromStdString(j.dump()); // shortest form, "5.0" for the real 5
    return json::textOf(j).trimmed();
}

StudentResultsCloudRepository::StudentResultsCloudRepository(StudentResultsCloudOptions options)
    : options_(std::move(options)) {
    if (!options_.scopes || !options_.deviceId)
        throw std::invalid_argument("the results cloud copy needs the scope resolver and the "
                                    "device id");
}

qint64 StudentResultsCloudRepository::nowMs() const {
    return options_.clockMs ? options_.clockMs() : QDateTime::currentMSecsSinceEpoch();
}

// The id depends on the exact text joined below: changing a part, the order, the separator or the
// letter case gives existing results new ids.
QString StudentResultsCloudRepository::buildResultId(const QVariantMap& row) {
    const QString slug = resultIdText(row.value(QStringLiteral("student_slug")));
    const QVariant typeValue = row.value(QStringLiteral("type"));
    const QString type = (typeValue.isValid() && !typeValue.isNull() ? resultIdText(typeValue)
                                                                     : QStringLiteral("result"))
                             .toLower();
    const QString session = resultIdText(row.value(QStringLiteral("session_id")));
    QStringList parts;
    // A session and a type are enough to name a result, as in "ana|s1|reading". Score and date
    // stay out of it, so a corrected score of the same session lands on the same document.
    if (!session.isEmpty() && !type.isEmpty()) {
        parts = {slug, session, type};
    } else {
        // Without a session the content itself has to tell results apart. Missing values are kept
        // as empty parts, so each value holds its position: "ana|reading|2024-03-01||7|10|7" has
        // no story.
        parts = {slug, type};
        for (const char* key :
             {"date_taken", "story", "score", "total_questions", "correct_answers"})
            parts.append(resultIdText(row.value(QString::fromLatin1(key))));
    }
    return QUuid::createUuidV5(kUrlNamespace, parts.join(QLatin1Char('|')).toUtf8())
        .toString(QUuid::WithoutBraces);
}

// Groups free-form type names by the parts they contain. The first match wins, so the order of the
// tests is part of the result.
QString StudentResultsCloudRepository::moduleOf(const QVariant& typeValue) {
    const QString type =
        (typeValue.isNull() ? QString() : json::textOf(db::jsonFromVariant(typeValue)))
            .trimmed()
            .toLower();
    const auto has = [&type](const char* part) { return type.contains(QLatin1String(part)); };
    // The perceptual pairs come before the plain tests; otherwise "perceptual spelling" would
    // already match "spell" and be filed as spelling.
    if (has("percept") && has("reading"))
        return QStringLiteral("perceptual_reading");
    if (has("percept") && has("spell"))
        return QStringLiteral("perceptual_spelling");
    if (has("spell"))
        return QStringLiteral("spelling");
    // Tested before "reading", so "reading comprehension" counts as comprehension.
    if (has("comp"))
        return QStringLiteral("comprehension");
    if (has("reading"))
        return QStringLiteral("reading");
    if (has("eye"))
        return QStringLiteral("eye_kinetics");
    if (has("ticket"))
        return QStringLiteral("ticket");
    // An unmatched type is passed on in trimmed lower case, so a new kind of exercise gets a
    // module of its own without a change here.
    return type.isEmpty() ? QStringLiteral("unknown") : type;
}

QVariant StudentResultsCloudRepository::accuracyOf(const QVariantMap& row) {
    const auto total = countOf(row.value(QStringLiteral("total_questions")), "total_questions");
    const auto correct = countOf(row.value(QStringLiteral("correct_answers")), "correct_answers");
    // The test on the total also prevents a division by zero.
    if (!total || !correct || *total <= 0)
        return QVariant();
    // A percentage, neither rounded nor clamped: 8 of 10 gives 80.0.
    return QVariant(*correct / *total * 100.0);
}

QCoro::Task<bool> StudentResultsCloudRepository::syncResult(QVariantMap row) {
    const QString slug = row.value(QStringLiteral("student_slug")).toString().trimmed();
    if (slug.isEmpty())
        co_return false;
    const auto scope = options_.scopes->resolve(slug);
    if (!scope)
        co_return false;
    // Everything from reading the device id to the second write is covered, so each failure in
    // between becomes a logged false.
    try {
        auto readDevice = options_.deviceId();
        const QString device = co_await std::move(readDevice);
        const QString resultId = buildResultId(row);
        const QString dateTaken = row.value(QStringLiteral("date_taken")).isNull()
                                      ? QString()
                                      : resultIdText(row.value(QStringLiteral("date_taken")));
        // One reading of the clock serves both documents, which therefore carry the same
        // updatedAtMs.
        const qint64 now = nowMs();

        FieldMap learner{
            {"schemaVersion", 1},
            {"studentSlug", slug},
            {"scopeType", scope->scopeType()},
            {"tenantId", optionalText(scope->tenantId())},
            {"ownerUid", optionalText(scope->ownerUid())},
            {"updatedAt", FieldValue::serverTimestamp()},
            {"updatedAtMs", now},
            {"updatedBy", scope->updatedBy()},
        };
        // A null centre would take the learner out of its centre's roster.
        if (scope->centreId())
            learner.set(QStringLiteral("centreId"), *scope->centreId());
        // The merge leaves fields of the learner document that are not named above untouched. If
        // this write fails, no result is written. If the later one fails, the learner document
        // stays, and a repeated sync reaches the same two documents again.
        auto writeLearner = scope->documents()->set(scope->studentDoc(), learner, SetMode::Merge);
        co_await std::move(writeLearner);

        // Decided by presence, not by value: a story_label column holding null still wins over
        // storyLabel.
        const QVariant storyLabel = row.contains(QStringLiteral("story_label"))
                                        ? row.value(QStringLiteral("story_label"))
                                        : row.value(QStringLiteral("storyLabel"));
        // The activity keeps the type as the row spells it, while the module holds its group. The
        // single fields serve as the fallback in rowOfDocument, which prefers rawPayload; a
        // renamed field needs the same change in the table there.
        FieldMap result{
            {"schemaVersion", 1},
            {"resultId", resultId},
            {"studentSlug", slug},
            {"module", moduleOf(row.value(QStringLiteral("type")))},
            {"activity", row.value(QStringLiteral("type")).isNull()
                             ? QString()
                             : row.value(QStringLiteral("type")).toString()},
            {"score", fieldOf(row.value(QStringLiteral("score")))},
            {"total", fieldOf(row.value(QStringLiteral("total_questions")))},
            {"correct", fieldOf(row.value(QStringLiteral("correct_answers")))},
            {"accuracy", fieldOf(accuracyOf(row))},
            {"durationMs", fieldOf(row.value(QStringLiteral("ms")))},
            {"level", fieldOf(row.value(QStringLiteral("level")))},
            {"story", fieldOf(row.value(QStringLiteral("story")))},
            {"storyLabel", fieldOf(storyLabel)},
            {"sessionId", fieldOf(row.value(QStringLiteral("session_id")))},
            {"dateTaken", dateTaken},
            {"completedAt", dateTaken.isEmpty() ? FieldValue() : FieldValue(dateTaken)},
            {"createdAt", FieldValue::serverTimestamp()},
            {"updatedAt", FieldValue::serverTimestamp()},
            {"updatedAtMs", now},
            {"updatedBy", scope->updatedBy()},
            {"deviceId", device},
            {"appVersion", FieldValue()},
            {"rawPayload", FieldValue(app::cloud::fieldMapFromJson(db::jsonFromVariant(row)))},
        };
        // The result id is also the document id, so syncing a row twice updates one document
        // instead of adding another.
        auto writeResult = scope->documents()->set(scope->resultsCollection().doc(resultId), result,
                                                   SetMode::Merge);
        co_await std::move(writeResult);
    } catch (...) {
        debugLog(QStringLiteral("[student.cloud.results] sync failed slug=") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
        co_return false;
    }
    co_return true;
}

db::SqlRow StudentResultsCloudRepository::rowOfDocument(const QString& id,
                                                        const QVariantMap& fields) {
    const QVariant raw = fields.value(QStringLiteral("rawPayload"));
    db::SqlRow row;
    // A payload map is taken as the whole row, and the document's single fields are then not
    // consulted.
    if (raw.typeId() == QMetaType::QVariantMap) {
        row = raw.toMap();
    } else {
        // In a rebuilt row the id column holds the document id, whereas a payload row keeps the id
        // it was sent with, if any.
        row.insert(QStringLiteral("id"), id);
        struct Field {
            const char* column;
            const char* field;
        };
        static constexpr Field kFields[] = {
            {"student_slug", "studentSlug"},
            {"type", "activity"},
            {"story", "story"},
            {"story_label", "storyLabel"},
            {"session_id", "sessionId"},
            {"date_taken", "dateTaken"},
            {"score", "score"},
            {"total_questions", "total"},
            {"correct_answers", "correct"},
        };
        // A field the document lacks still gets its column, with an invalid value.
        for (const Field& f : kFields)
            row.insert(QString::fromLatin1(f.column), fields.value(QString::fromLatin1(f.field)));
    }
    // Inserted last, so these two replace values of the same name from the payload.
    row.insert(QStringLiteral("cloud_result_id"), id);
    row.insert(QStringLiteral("source"), QStringLiteral("firestore"));
    return row;
}

namespace {

qint64 rowDateKey(const db::SqlRow& row) {
    // The first key with a value decides. If its text can't be read the answer is 0, and the later
    // keys are not tried.
    for (const char* key : {"date_taken", "date", "completedAt"}) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (!v.isValid() || v.isNull())
            continue;
        QString text = v.toString().trimmed();
        // SQL-style text such as "2024-03-01 10:15:00" gets a T at index 10 to match the ISO form.
        // The length test keeps a bare ten-character date from being indexed past its end.
        if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
            text[10] = QLatin1Char('T');
        QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(text, Qt::ISODate);
        if (!t.isValid()) {
            // Text that reads only as a date counts as the start of that day in local time.
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                t = d.startOfDay();
        }
        return t.isValid() ? t.toMSecsSinceEpoch() : 0;
    }
    return 0;
}

} // namespace

void StudentResultsCloudRepository::sortNewestFirst(db::SqlRows& rows) {
    // Each date is parsed once, up front, rather than in every comparison. The index leads back to
    // the row after sorting.
    std::vector<std::pair<qint64, int>> keys;
    keys.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        keys.emplace_back(rowDateKey(rows.at(i)), i);
    // Stable, so rows with equal keys keep their incoming order: keys 30, 10, 30 give the rows 0,
    // 2, 1.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    db::SqlRows sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys)
        sorted.append(rows.at(k.second));
    rows = std::move(sorted);
}

QCoro::Task<db::SqlRows> StudentResultsCloudRepository::loadRemoteResults(QString studentSlug,
                                                                          bool throwOnError) {
    db::SqlRows rows;
    const QString slug = studentSlug.trimmed();
    const auto scope = options_.scopes->resolve(slug);
    if (!scope) {
        if (throwOnError)
            throw TessalyException(QStringLiteral("Student cloud session unavailable"));
        co_return rows;
    }
    try {
        // throwOnError also picks the source: a caller who wants errors gets the server's state or
        // a failure, never cached documents, while others accept the cache.
        auto read =
            scope->documents()->get(Query::all(scope->resultsCollection()),
                                    throwOnError ? ReadSource::Server : ReadSource::ServerOrCache);
        const auto snapshot = co_await std::move(read);
        for (const auto& doc : snapshot.docs)
            rows.append(rowOfDocument(
                doc.id(), db::variantMapFromJson(app::cloud::fieldMapToJson(doc.data))));
        sortNewestFirst(rows);
    } catch (...) {
        // Logged before the rethrow, so a failure leaves a trace in both modes.
        debugLog(QStringLiteral("[student.cloud.results] load failed slug=") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
        if (throwOnError)
            throw;
        // Drops rows converted before the failure, so a partial list can't pass for a complete
        // one.
        rows.clear();
    }
    co_return rows;
}

} // namespace tessaly::student_sync

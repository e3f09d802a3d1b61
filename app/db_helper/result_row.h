#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::db {

// A value a row may leave out, give as null, or give. The cloud copy and the outbox send a row
// as it was given, so the three stay apart.
template <class T> struct Given {
    bool present = false;
    std::optional<T> value;

    Given() = default;
    Given(T v) : present(true), value(std::move(v)) {}
    Given(std::optional<T> v) : present(true), value(std::move(v)) {}
    static Given null() { return Given(std::optional<T>()); }

    bool isSet() const { return present && value.has_value(); }
    T valueOr(T fallback) const { return value.value_or(std::move(fallback)); }

    bool operator==(const Given& other) const = default;
};

// One row of `results`: an activity run, or the "lesson_done" summary of a lesson with its
// history (where, when, how complete and which sections). Built once where the result is made
// and turned into the table's row at the store. Speeds are whole numbers per minute. What is no
// column (the label, the language, the activity's timings) is kept for the cloud copy, which
// sends the whole row.
struct ResultRow {
    // Not an aggregate, so a braced map literal still means a map to the store's overloads.
    ResultRow() = default;

    std::optional<qint64> id; // the table's, once stored
    QString studentSlug;      // left out when empty
    QString type;             // left out when empty
    Given<QString> story;
    Given<QString> storyLabel;
    Given<QString> level;
    Given<QString> language;
    Given<qint64> totalQuestions;
    Given<qint64> correctAnswers;
    Given<double> score;
    Given<QString> dateTaken;
    Given<QString> sessionId;
    Given<qint64> readingWpm;
    Given<qint64> wpm;
    Given<qint64> lpm;
    Given<qint64> xpAwarded;
    Given<QString> lessonContext;
    Given<QString> lessonCompletedAt; // ISO-8601
    Given<QString> lessonStatus;      // "completed" or "partial"
    Given<QString> lessonSectionsJson;
    // Every other key, as given.
    QVariantMap extra;

    // A score given as text that reads as a number is that number; one that does not is null.
    static ResultRow fromRow(const QVariantMap& row);
    static QList<ResultRow> fromRows(const QList<QVariantMap>& rows);
    // The keys given, and only those.
    QVariantMap toRow() const;
    Json toJson() const;

    // The type trimmed and in lower case, as the session's rows are matched by it.
    QString typeKey() const { return type.trimmed().toLower(); }
};

} // namespace tessaly::db

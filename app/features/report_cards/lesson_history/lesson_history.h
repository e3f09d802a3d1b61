#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::report_cards {

// Any value as trimmed text; nothing is the empty text.
QString historyText(const QVariant& value);
// The one key of an activity type ("comp" is "comprehension"); compared exactly.
QString lessonActivityKey(const QString& type);
// "Reading", "Sight words (K.I.T.O.s)"; an unknown type with its "_" as blanks.
QString lessonActivityLabel(const QString& type);
// An ISO date or date-time, local without a zone; none when the text is no such time.
std::optional<QDateTime> parseLessonTime(const QString& text);
// "07 Mar 2025 · 14:05 SAST": a time with its zone in local time and the zone's name, one
// without as written and "(zone not recorded)"; "Date/time not recorded" for no time.
QString lessonTimeLabel(const QString& text);

// One line of a session: a result row ("Recorded"), or a lesson section without one
// ("Completed" or "Not completed").
class LessonHistoryActivity {
public:
    LessonHistoryActivity(QVariantMap row, QString status);

    const QVariantMap& row() const { return row_; }
    const QString& status() const { return status_; }
    QString type() const;
    QString result() const;
    QString label() const { return lessonActivityLabel(type()); }
    // The row's story label, else its story; may be empty.
    QString content() const;
    // "Session: " before a time that is the session's, then the row's time label.
    QString timeLine() const;

private:
    QVariantMap row_;
    QString status_;
};

// One lesson session: the rows sharing a session id, or one row without an id ("unlinked:N").
// Every getter reads the rows again.
class LessonHistorySession {
public:
    LessonHistorySession(QString key, bool linked, QList<QVariantMap> rows);

    const QString& key() const { return key_; }
    bool linked() const { return linked_; }
    const QList<QVariantMap>& rows() const { return rows_; }

    QString completedAt() const;
    std::optional<QDateTime> date() const;
    // "At home", "In class", "Conflicting records" or "Not recorded".
    QString context() const;
    std::optional<QVariantMap> summary() const;
    QString summaryResult() const;
    QList<LessonHistoryActivity> activities() const;
    QString title() const;
    std::optional<QString> level() const;
    // "Partially completed", "Completed" or "Recorded activities".
    QString status() const;

private:
    QString key_;
    bool linked_;
    QList<QVariantMap> rows_;
};

// The learner's rows regrouped into lesson sessions, newest first; undated ones last.
QList<LessonHistorySession> buildLessonHistory(const QList<QVariantMap>& rows,
                                               const QString& studentSlug);

} // namespace tessaly::report_cards

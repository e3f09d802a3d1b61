/*
 * Works out the four lesson history fields for a session and copies them onto result rows. Context
 * and completion time are looked up in the session's stored rows first, and the flags and the
 * clock fill in only what those rows leave open. Status and sections come from the arguments
 * alone.
 */
#include "app/features/report_cards/lesson_history_metadata.h"

#include <QDate>
#include <algorithm>

namespace tessaly::report_cards {

namespace {

QString textOf(const db::Given<QString>& value) {
    return value.valueOr(QString()).trimmed();
}

bool isLessonDone(const db::ResultRow& row) {
    return row.type.trimmed().toLower() == QStringLiteral("lesson_done");
}

bool readsAsDate(const QString& text) {
    if (text.isEmpty())
        return false;
    if (QDateTime::fromString(text, Qt::ISODateWithMs).isValid())
        return true;
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid() ||
           QDate::fromString(text, Qt::ISODate).isValid();
}

} // namespace

db::ResultRow lessonHistoryMetadata(bool home, bool allComplete, const QDateTime& now,
                                    const QList<db::ResultRow>& sessionRows, const Json& sections,
                                    bool classLesson) {
    // The first row with a context that isn't blank wins, so the order of sessionRows matters.
    QString context;
    for (const db::ResultRow& row : sessionRows) {
        context = textOf(row.lessonContext);
        if (!context.isEmpty())
            break;
    }
    if (context.isEmpty()) {
        const bool hasLessonDone =
            std::any_of(sessionRows.cbegin(), sessionRows.cend(), isLessonDone);
        // A stored lesson_done row without a context means the flags may not describe that lesson:
        // even with home set, the result is "unknown".
        if (hasLessonDone)
            context = QStringLiteral("unknown");
        else if (home)
            context = QStringLiteral("home");
        else if (classLesson)
            context = QStringLiteral("class");
        else
            context = QStringLiteral("unknown");
    }

    QString completedAt;
    for (const db::ResultRow& row : sessionRows) {
        completedAt = textOf(row.lessonCompletedAt);
        if (!completedAt.isEmpty())
            break;
    }
    if (completedAt.isEmpty()) {
        for (const db::ResultRow& row : sessionRows) {
            // Only the first lesson_done row is asked, even when its date is blank.
            if (isLessonDone(row)) {
                completedAt = textOf(row.dateTaken);
                break;
            }
        }
    }
    // Blank text fails this check too, so the field ends up holding a readable date.
    if (!readsAsDate(completedAt))
        completedAt = now.toUTC().toString(Qt::ISODateWithMs);

    db::ResultRow history;
    history.lessonContext = context;
    history.lessonCompletedAt = completedAt;
    history.lessonStatus = allComplete ? QStringLiteral("completed") : QStringLiteral("partial");
    // Anything but an array is stored as "[]", so readers of the text can count on a list.
    history.lessonSectionsJson =
        QString::fromUtf8(json::dump(sections.is_array() ? sections : Json::array()));
    return history;
}

void applyLessonHistory(db::ResultRow& row, const db::ResultRow& history) {
    row.lessonContext = history.lessonContext;
    row.lessonCompletedAt = history.lessonCompletedAt;
    row.lessonStatus = history.lessonStatus;
    row.lessonSectionsJson = history.lessonSectionsJson;
}

} // namespace tessaly::report_cards

#include "app/features/report_cards/lesson_history_metadata.h"

#include <QDate>
#include <algorithm>

namespace tessaly::report_cards {

namespace {

QString textOf(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString().trimmed();
}

bool isLessonDone(const QVariantMap& row) {
    return textOf(row, "type").toLower() == QStringLiteral("lesson_done");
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

QVariantMap lessonHistoryMetadata(bool home, bool allComplete, const QDateTime& now,
                                  const QList<QVariantMap>& sessionRows, const Json& sections,
                                  bool classLesson) {
    QString context;
    for (const QVariantMap& row : sessionRows) {
        context = textOf(row, "lesson_context");
        if (!context.isEmpty())
            break;
    }
    if (context.isEmpty()) {
        const bool hasLessonDone =
            std::any_of(sessionRows.cbegin(), sessionRows.cend(), isLessonDone);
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
    for (const QVariantMap& row : sessionRows) {
        completedAt = textOf(row, "lesson_completed_at");
        if (!completedAt.isEmpty())
            break;
    }
    if (completedAt.isEmpty()) {
        for (const QVariantMap& row : sessionRows) {
            if (isLessonDone(row)) {
                completedAt = textOf(row, "date_taken");
                break;
            }
        }
    }
    if (!readsAsDate(completedAt))
        completedAt = now.toUTC().toString(Qt::ISODateWithMs);

    return {
        {QStringLiteral("lesson_context"), context},
        {QStringLiteral("lesson_completed_at"), completedAt},
        {QStringLiteral("lesson_status"),
         allComplete ? QStringLiteral("completed") : QStringLiteral("partial")},
        {QStringLiteral("lesson_sections_json"),
         QString::fromUtf8(json::dump(sections.is_array() ? sections : Json::array()))},
    };
}

} // namespace tessaly::report_cards

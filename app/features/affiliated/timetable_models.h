#pragma once

#include <QColor>
#include <QString>

namespace tessaly::affiliated {

// A colour text: trimmed, the first "#" removed, "FF" put in front of six digits, read as
// hexadecimal ARGB; an empty or unreadable text gives the fallback.
QColor _parseColor(const QString& text, const QColor& fallback);

// Black on a colour whose relative luminance is above 0.55, white otherwise.
QColor readableForeground(const QColor& colour);

// A break or other fixed item of a teaching space's roster day.
struct TimetableSpecialSession {
    QString id;
    QString title = QStringLiteral("Break");
    QString startTime = QStringLiteral("10:00"); // hours:minutes
    int durationMinutes = 15;
    QString colour = QStringLiteral("#EF6C00");

    QColor foreground() const;
};

// A class session as the timetable lists it.
struct ClassSessionSummary {
    QString slug;
    QString name = QStringLiteral("Tessaly");
    QString code = QStringLiteral("011");
    QString colour = QStringLiteral("#5FBF3F");
    int duration = 45;
    QString language = QStringLiteral("english");
    QString levelCode = QStringLiteral("grade 2");
    QString teachingSpaceSlug;
};

} // namespace tessaly::affiliated

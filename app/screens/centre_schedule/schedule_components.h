#pragma once

#include "app/features/centre_schedule/centre_lesson.h"
#include "app/screens/gamification/arcade/space_theme.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QProgressBar;

namespace tessaly::centre_schedule {

// Whether the interface language around `context` is Afrikaans (English without a context).
bool scheduleAfrikaans(const QWidget* context);
// Dates of the schedule in the interface language's locale.
QLocale scheduleDateLocale(bool afrikaans);
// A text of the schedule's copy table in the interface language.
QString scheduleText(const QString& english, bool afrikaans);
// A wrapping label of the schedule pages; class, room and learner names come from the server, so
// it shows plain text only.
QLabel* scheduleLabel(const QString& text, const QString& name, const QColor& colour, int size,
                      bool bold, QWidget* parent);

// Display-only pieces of the family schedule screen: the screen owns all state and rebuilds them.
// Each reads its language from the parent it is made in.
class ParentScheduleHeader : public arcade::SpacePanel {
    Q_OBJECT
public:
    ParentScheduleHeader(const QString& title, const QString& subtitle, const QString& description,
                         QWidget* parent = nullptr);
};

class ParentScheduleWeek : public arcade::SpacePanel {
    Q_OBJECT
public:
    using OnSelect = std::function<void(std::optional<QDate>)>;
    ParentScheduleWeek(QDate weekStart, QDateTime today, std::optional<QDate> selectedDay,
                       QMap<QString, int> counts, OnSelect onSelect, QString unit,
                       QWidget* parent = nullptr);

    // "Tuesday 4 March, 2 lessons": the unit word is used unchanged for every count.
    static QString spokenLabel(QDate day, int count, const QString& unit, bool afrikaans = false);
};

class ParentCentreLessonCard : public arcade::SpacePanel {
    Q_OBJECT
public:
    using OnRespond = std::function<void(const QString& requestType)>;
    ParentCentreLessonCard(ParentCentreLesson lesson, QDateTime now, bool busy, OnRespond onRespond,
                           QList<QWidget*> actions = {}, QWidget* parent = nullptr);

    // The place or state tag shown first on the card, in English.
    static QString statusTag(const ParentCentreLesson& lesson);
};

} // namespace tessaly::centre_schedule

#pragma once

#include "app/features/centre_schedule/centre_lesson.h"
#include "app/screens/gamification/arcade/space_theme.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QProgressBar;

namespace tessaly::centre_schedule {

// Display-only pieces of the family schedule screen: the screen owns all state and rebuilds them.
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
    static QString spokenLabel(QDate day, int count, const QString& unit);
};

class ParentCentreLessonCard : public arcade::SpacePanel {
    Q_OBJECT
public:
    using OnRespond = std::function<void(const QString& requestType)>;
    ParentCentreLessonCard(ParentCentreLesson lesson, QDateTime now, bool busy, OnRespond onRespond,
                           QList<QWidget*> actions = {}, QWidget* parent = nullptr);

    // The place or state tag shown first on the card.
    static QString statusTag(const ParentCentreLesson& lesson);
};

} // namespace tessaly::centre_schedule

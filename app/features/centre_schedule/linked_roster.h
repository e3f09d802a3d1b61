#pragma once

#include "app/core/json.h"
#include "app/features/centre_schedule/centre_lesson.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::centre_schedule {

class ParentCentreScheduleRepository;

// The centre lessons of all of a parent's linked learners over one range of days, as rows of the
// shared family calendar's entry format: the stored copy first, then each fresh answer. Work of
// an older refresh, of a cleared or of a disposed roster changes nothing and tells nobody.
class ParentLinkedRoster : public QObject {
    Q_OBJECT
public:
    static inline const QString kYourCentre = QStringLiteral("Your centre");

    // none: a repository with default options, owned by the roster.
    explicit ParentLinkedRoster(std::shared_ptr<ParentCentreScheduleRepository> repository = {},
                                QObject* parent = nullptr);
    ~ParentLinkedRoster() override;

    // Completes when every learner's load has ended; never fails.
    QCoro::Task<void> refresh(QDate from, QList<ParentScheduleStudent> students, QDate to);
    QList<Json> rows() const;
    void clear();
    void dispose();

    const QHash<QString, ParentCentreSchedule>& schedules() const;
    const QList<ParentScheduleStudent>& students() const;
    const QSet<QString>& loadedIds() const;
    const QSet<QString>& failedIds() const;
    bool loading() const;
    // The lesson source the roster reads, which a page showing the same lessons can share.
    std::shared_ptr<ParentCentreScheduleRepository> repository() const;

    // The entry of one lesson of one learner; "requestsAvailable" as given.
    static Json rowOf(const ParentCentreLesson& lesson, const ParentScheduleStudent& student,
                      bool requestsAvailable);

    struct State;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::centre_schedule

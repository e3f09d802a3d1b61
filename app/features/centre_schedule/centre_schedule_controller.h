#pragma once

#include "app/core/owned_task.h"
#include "app/features/centre_schedule/calendar_export.h"
#include "app/features/centre_schedule/centre_lesson.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::centre_schedule {

class ParentCentreScheduleRepository;

// What the family schedule is opened with; fixed for the life of the page.
struct ParentCentreScheduleArgs {
    // Shown in this order; each loads by its linked student id.
    QList<ParentScheduleStudent> students;
    // The first week shown holds it, and the day filter starts on it.
    std::optional<QDate> initialDay;
    // Open the fridge roster once, after the first load in which every learner arrived.
    bool fridgeRoster = false;
    // The child's side: no attendance answers and no saved-answer warning.
    bool readOnly = false;
    QString centreName;
    ParentScheduleBranding branding;
    // none: one of the page's own with the family endpoint, kept for the page's life.
    std::shared_ptr<ParentCentreScheduleRepository> repository;
};

// The state of the family's centre timetable page: both weeks of every learner's lessons, the
// failed and loaded learners, the answers in flight, the shown week and day. Results of a load
// that a forced load, an answer or a change of account superseded are dropped; after a change
// of account the page is done for good.
class ParentCentreScheduleController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using RepositoryFactory = std::function<std::shared_ptr<ParentCentreScheduleRepository>()>;

    static inline const QString kToldAttending =
        QStringLiteral("Your centre has been told you’re attending.");
    static inline const QString kHomeRequestSent =
        QStringLiteral("Your home lesson request has been sent to your centre.");
    static inline const QString kResponseFailed =
        QStringLiteral("Your response couldn’t be sent. Check your connection and try again.");
    static constexpr int kDaysLoaded = 14;

    // `clock` gives the current time (none: the device's); `makeRepository` the page's own
    // repository when the arguments bring none (none: default options).
    explicit ParentCentreScheduleController(ParentCentreScheduleArgs args, Clock clock = {},
                                            RepositoryFactory makeRepository = {},
                                            QObject* parent = nullptr);
    ~ParentCentreScheduleController() override;

    const ParentCentreScheduleArgs& args() const { return args_; }
    const QList<ParentScheduleStudent>& students() const { return args_.students; }
    const QHash<QString, ParentCentreSchedule>& schedules() const { return schedules_; }
    const QSet<QString>& failedIds() const { return failed_; }
    const QSet<QString>& loadedIds() const { return loaded_; }
    const QSet<QString>& pendingKeys() const { return pending_; }
    bool loading() const { return loading_; }
    bool accountChanged() const { return accountChanged_; }
    bool busy() const { return busy_; }
    bool rosterOpened() const { return rosterOpened_; }
    int weekOffset() const { return weekOffset_; }
    int generation() const { return generation_; }
    const std::optional<QDate>& selectedDay() const { return selectedDay_; }

    // Mounted, same account and scope revision, no credential change, not signed out, no
    // protected shared-phone return pending.
    bool available() const;
    // The centre's clock.
    QDateTime now() const;
    // The Monday of the reference week (the initial day's, else today's on the centre clock).
    QDate firstMonday() const;
    // The Monday of the week shown.
    QDate weekStart() const;
    // Every learner arrived in the last completed load, and there is at least one.
    bool allLoaded() const;

    // The learner's lessons of the week shown, in schedule order.
    QList<ParentCentreLesson> weekLessons(const QString& studentId) const;
    // Those of the selected day, or the whole week without one.
    QList<ParentCentreLesson> shownLessons(const QString& studentId) const;
    // Whether the learner's cards may send answers.
    bool responsesAllowed(const QString& studentId) const;
    // The saved copy without the family's answers is shown for a week with lessons.
    bool savedAnswersWarning(const QString& studentId) const;
    // A lesson's "Google Calendar" button: an event, the learner loaded and no load running.
    std::optional<ParentCalendarEvent> calendarLink(const ParentCentreLesson& lesson,
                                                    const ParentScheduleStudent& student) const;
    QMap<QString, int> dayCounts() const;
    // The calendar events of the week shown.
    QList<ParentCalendarEvent> calendarEvents() const;
    bool canRefresh() const { return available() && !loading_; }
    bool canGenerateRoster() const;
    bool canExport() const;

    // The shown schedule with an incoming one laid over it: a fresh one as it is; otherwise
    // each lesson the page shows already keeps the answer it showed.
    static ParentCentreSchedule mergeSchedule(const ParentCentreSchedule* shown,
                                              const ParentCentreSchedule& incoming);
    // Lessons that are not cancelled, by day (YYYY-MM-DD).
    static QMap<QString, int> dayCounts(const QHash<QString, ParentCentreSchedule>& schedules);
    // The 409 answer's "error" text, else the connection text.
    static QString responseFailureText(const std::exception_ptr& error);

    // The saved copies, then a load.
    void start();
    void load(bool force = false);
    // One answer of a lesson at a time.
    void respond(const ParentCentreLesson& lesson, const QString& requestType);
    void setWeekOffset(int offset);
    void selectDay(std::optional<QDate> day);
    // False while a calendar link, export or roster runs.
    bool beginBusy();
    void endBusy();
    void markRosterOpened() { rosterOpened_ = true; }
    // Ends the page's work for good.
    void dispose();

    struct LoadRound;
    struct RestoreRound;

Q_SIGNALS:
    void changed();
    // An English text of the schedule's copy, or a server text, to show for 4 seconds.
    void notice(const QString& text);
    // The first load in which every learner arrived, with the roster asked for.
    void rosterWanted();
    // The account changed: the page stops its timer and shows only its final text.
    void ended();

private:
    std::shared_ptr<ParentCentreScheduleRepository> repository();
    void sessionChanged();
    void finishLoad(const std::shared_ptr<LoadRound>& round);
    async::OwnedTask restoreOne(std::shared_ptr<RestoreRound> round, QString studentId);
    async::OwnedTask loadOne(std::shared_ptr<LoadRound> round, QString studentId, bool force);
    async::OwnedTask respondTo(ParentCentreLesson lesson, QString requestType);

    ParentCentreScheduleArgs args_;
    Clock clock_;
    RepositoryFactory makeRepository_;
    std::shared_ptr<ParentCentreScheduleRepository> ownRepository_;
    QHash<QString, ParentCentreSchedule> schedules_;
    QSet<QString> failed_;
    QSet<QString> loaded_;
    QSet<QString> pending_;
    bool loading_ = false;
    bool accountChanged_ = false;
    bool busy_ = false;
    bool rosterOpened_ = false;
    bool disposed_ = false;
    int revision_ = 0;
    int weekOffset_ = 0;
    int generation_ = 0;
    std::optional<QDate> selectedDay_;
};

} // namespace tessaly::centre_schedule
